// Reference descriptions of mod_path (see modules/docs.h).
#include "modules/docs.h"

extern const char mod_path_summary[] = "path finding on a map graph";

extern const FunctionDoc mod_path_function_docs[] = {
    {"PATH_FIND", "IIIIIII", "",
     "1 when a path was found (then ready for reading), else 0",
     ""},
    {"PATH_GETXY", "PP", "",
     "1 and the next point stored into the two variables, or 0 when no point is left",
     "1 and the next point stored into the two variables, or 0 when no point is left"},
    {"PATH_WALL", "I", "",
     "a threshold above 0 becomes the new wall threshold and is returned; 0 or less returns the current one unchanged",
     ""},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_path_variable_docs[] = {
    {nullptr, nullptr},
};
