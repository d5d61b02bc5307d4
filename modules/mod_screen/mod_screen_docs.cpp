// Reference descriptions of mod_screen (see modules/docs.h).
#include "modules/docs.h"

// Holds the reference text for regions, background drawing and screen capture. The parameter
// letters repeat those of mod_screen_exported_functions, so a changed signature has to be edited
// in both tables.
extern const char mod_screen_summary[] = "regions, drawing into the background, screen capture";

// The order of the parameter names is the order of the words the natives read: for XPUT the angle
// is p[4], the size p[5] and the region p[7]. A size of 100 with angle 0 means unscaled and
// unrotated, which takes the plain blit.
extern const FunctionDoc mod_screen_function_docs[] = {
    {"REGION_DEFINE", "IIIII", "n, x, y, width, height",
     "defines clipping region n (1..31); 1",
     "0 for a region number outside the table"},
    {"REGION_OUT", "II", "id, n",
     "1 when the instance's picture lies wholly outside region n",
     "0 when there is no such instance, no graph or n is outside 0..31"},
    {"PUT", "IIII", "file, graph, x, y",
     "draws the graph into the background at (x, y); 1",
     "0 when the graph does not exist"},
    {"XPUT", "IIIIIIII", "file, graph, x, y, angle, size, flags, region",
     "draws the graph into the background rotated, scaled and clipped to the region; 1",
     "0 when the graph does not exist or the region is outside 0..31"},
    {"SCREEN_PUT", "II", "file, graph",
     "copies the graph centred into the background; 1",
     "0 when the graph does not exist"},
    {"SCREEN_CLEAR", "", "",
     "clears the background; 1",
     ""},
    {"SCREEN_GET", "", "",
     "captures the screen into a new graph of the system library; its code",
     ""},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_screen_variable_docs[] = {
    {nullptr, nullptr},
};
