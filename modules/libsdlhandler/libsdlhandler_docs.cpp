// Reference descriptions of libsdlhandler (see modules/docs.h).
#include "modules/docs.h"

extern const char libsdlhandler_summary[] = "the per-frame event pump (no functions of its own)";

// The module has no functions, but the table still needs its closing row.
extern const FunctionDoc libsdlhandler_function_docs[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Likewise just the end marker, as no variables are declared.
extern const VariableDoc libsdlhandler_variable_docs[] = {
    {nullptr, nullptr},
};
