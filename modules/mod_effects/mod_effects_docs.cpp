// Reference descriptions of mod_effects (see modules/docs.h).
#include "modules/docs.h"

extern const char mod_effects_summary[] = "picture effects: blur, greyscale, tints";

extern const FunctionDoc mod_effects_function_docs[] = {
    {"GRAYSCALE", "IIB", "file, graph, method (byte)",
     "1, or 0 for a missing graph or a depth below 16",
     "1, or 0 for a missing graph or a depth below 16"},
    {"RGBSCALE", "IIFFF", "file, graph, r, g, b factors",
     "1, or -1 for a missing graph or a depth below 16",
     "1, or -1 for a missing graph or a depth below 16"},
    {"BLUR", "IIB", "file, graph, mode (byte)",
     "1, or 0 for a missing graph or a depth below 16",
     "1, or 0 for a missing graph or a depth below 16"},
    {"FILTER", "IIP", "file, graph, address of a filter record",
     "1, or 0 for a missing graph or a depth below 16",
     "1, or 0 for a missing graph or a depth below 16"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_effects_variable_docs[] = {
    {nullptr, nullptr},
};
