// Reference descriptions of mod_path (see modules/docs.h).
#include "modules/docs.h"

// Help text for path finding, one row per native function and no variable rows, with each table
// closed by an all-null row.
extern const char mod_path_summary[] = "path finding on a map graph";

// Names and parameter codes repeat those of the export table, so a signature change has to be made
// in both.
extern const FunctionDoc mod_path_function_docs[] = {
    {"PATH_FIND", "IIIIIII", "file, graph, start x, start y, destination x, destination y, options",
     "1 when a path was found (then ready for reading), else 0",
     ""},
    {"PATH_GETXY", "PP", "addresses of x and y",
     "stores the next point of the path found into the two variables; 1",
     "0 when no point is left or no path was found"},
    {"PATH_WALL", "I", "threshold",
     "a threshold above 0 becomes the new wall threshold and is returned; 0 or less returns the current one unchanged",
     ""},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_path_variable_docs[] = {
    {nullptr, nullptr},
};
