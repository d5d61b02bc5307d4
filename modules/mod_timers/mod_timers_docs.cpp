// Reference descriptions of mod_timers (see modules/docs.h).
#include "modules/docs.h"

// Reference text for a module whose whole interface is one global array, so its function list
// holds just the null end row.
extern const char mod_timers_summary[] = "the ten timers";

extern const FunctionDoc mod_timers_function_docs[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_timers_variable_docs[] = {
    {"TIMER", "ten timers in hundredths of a second since their last reset (assign to reset)"},
    {nullptr, nullptr},
};
