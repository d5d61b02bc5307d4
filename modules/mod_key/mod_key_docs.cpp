// Reference descriptions of mod_key (see modules/docs.h).
#include "modules/docs.h"

// Holds the reference text for KEY; a null row ends each table and is the variable table's only
// row.
extern const char mod_key_summary[] = "keys held";

extern const FunctionDoc mod_key_function_docs[] = {
    {"KEY", "I", "key code (_ESC, _A ...)",
     "1 while the key is held",
     "0 for an unknown code"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_key_variable_docs[] = {
    {nullptr, nullptr},
};
