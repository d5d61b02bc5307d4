// Reference descriptions of libtext (see modules/docs.h).
#include "modules/docs.h"

extern const char libtext_summary[] = "text depth and flags";

extern const FunctionDoc libtext_function_docs[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Rows match the two names in libtext_globals_def; a global added there should be described here
// too.
extern const VariableDoc libtext_variable_docs[] = {
    {"TEXT_Z", "depth of the texts"},
    {"TEXT_FLAGS", "drawing flags of the texts"},
    {nullptr, nullptr},
};
