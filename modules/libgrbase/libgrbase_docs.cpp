// Reference descriptions of libgrbase (see modules/docs.h).
#include "modules/docs.h"

// The extern keeps this const array linkable from the registry.
extern const char libgrbase_summary[] = "graphs, graphic libraries and the drawing translucency";

extern const FunctionDoc libgrbase_function_docs[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The name is written in upper case here, while the declaration and the fixup row spell it
// alpha_steps.
extern const VariableDoc libgrbase_variable_docs[] = {
    {"ALPHA_STEPS", "translucency levels used for 8- and 16-bit destinations"},
    {nullptr, nullptr},
};
