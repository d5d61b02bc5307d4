// Reference descriptions of mod_effects (see modules/docs.h).
#include "modules/docs.h"

// Holds the reference text for the module: a summary line, then a row for each function with its
// parameters, result and failure value.
extern const char mod_effects_summary[] = "picture effects: blur, greyscale, tints";

// Names and parameter strings repeat those in mod_effects_exported_functions, so a changed
// signature must be edited in both places. The failure texts follow the natives: RGBSCALE answers
// -1, the others 0.
extern const FunctionDoc mod_effects_function_docs[] = {
    {"GRAYSCALE", "IIB", "file, graph, method (byte)",
     "turns the graph's pixels into grey levels written to the channels the method names; 1",
     "0 for a missing graph or a depth below 16"},
    {"RGBSCALE", "IIFFF", "file, graph, r, g, b factors",
     "tints the graph: each pixel becomes its grey level times the three factors; 1",
     "-1 for a missing graph or a depth below 16"},
    {"BLUR", "IIB", "file, graph, mode (byte)",
     "blurs the graph in the given mode; 1",
     "0 for a missing graph or a depth below 16"},
    {"FILTER", "IIP", "file, graph, address of a filter record",
     "applies the record's 3 x 3 kernel and divisor to the graph; 1",
     "0 for a missing graph, a depth below 16 or a record outside program memory"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_effects_variable_docs[] = {
    {nullptr, nullptr},
};
