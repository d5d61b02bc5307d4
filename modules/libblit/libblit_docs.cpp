// Reference descriptions of libblit (see modules/docs.h).
#include "modules/docs.h"

// The explicit extern gives this const array external linkage; without it the registry's row for
// the module could not link to it.
extern const char libblit_summary[] = "the blitter's drawing flags";

// Holds the ending row alone, since the module exports no functions.
extern const FunctionDoc libblit_function_docs[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc libblit_variable_docs[] = {
    {nullptr, nullptr},
};
