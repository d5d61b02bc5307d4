// Reference descriptions of libfont (see modules/docs.h).
#include "modules/docs.h"

// Declared extern so that this const array is visible to the registry's table in another source
// file.
extern const char libfont_summary[] = "fonts (no functions of its own)";

// The ending row stands alone because libfont_exported_functions is empty as well.
extern const FunctionDoc libfont_function_docs[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc libfont_variable_docs[] = {
    {nullptr, nullptr},
};
