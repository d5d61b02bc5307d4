// Reference descriptions of mod_multi (see modules/docs.h).
#include "modules/docs.h"

// Supplies the reference text for the touch functions as null-terminated tables; extern gives
// these const arrays external linkage.
extern const char mod_multi_summary[] = "touch: the fingers on the screen";

// Names and parameter letters repeat those in the function table, so change both together.
extern const FunctionDoc mod_multi_function_docs[] = {
    {"MULTI_NUMPOINTERS", "", "",
     "the number of fingers touching the screen",
     ""},
    {"MULTI_INFO", "IS", "finger 0..9, field (X, Y, PRESSURE, ACTIVE)",
     "the field of that finger",
     "-1 for a finger outside 0..9 or an unknown field"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_multi_variable_docs[] = {
    {nullptr, nullptr},
};
