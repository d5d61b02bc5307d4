// Reference descriptions of mod_scroll (see modules/docs.h).
#include "modules/docs.h"

// Holds the reference text of the scroll functions, with one row for each callable form rather
// than for each name.
extern const char mod_scroll_summary[] = "starting, stopping and moving scrolls";

// SCROLL_START appears twice, told apart by its letters: six words draw on the screen, eight add a
// destination file and graph.
extern const FunctionDoc mod_scroll_function_docs[] = {
    {"SCROLL_START", "IIIIII", "n, file, graph, background graph, region, flags",
     "starts scroll n (0..9) showing the graphs in the region; 1",
     "0 for n outside 0..9"},
    {"SCROLL_START", "IIIIIIII", "n, file, graph, background graph, region, flags, destination file, destination graph",
     "the same, drawn into a graph instead of the screen",
     "0 for n outside 0..9"},
    {"SCROLL_STOP", "I", "n",
     "stops scroll n; 1",
     ""},
    {"SCROLL_MOVE", "I", "n",
     "recomputes scroll n's position now (camera, speeds) instead of at the next frame; 1",
     ""},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_scroll_variable_docs[] = {
    {nullptr, nullptr},
};
