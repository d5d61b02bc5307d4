// Reference descriptions of mod_debug (see modules/docs.h).
#include "modules/docs.h"

extern const char mod_debug_summary[] = "the debug console (needs debug data; see orvdbg)";

extern const FunctionDoc mod_debug_function_docs[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Only the end marker; the module has no variables to describe.
extern const VariableDoc mod_debug_variable_docs[] = {
    {nullptr, nullptr},
};
