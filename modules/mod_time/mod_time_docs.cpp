// Reference descriptions of mod_time (see modules/docs.h).
#include "modules/docs.h"

// Static reference text for the clock functions: a one-line summary, then function rows and
// variable rows that each end in an all-null row.
extern const char mod_time_summary[] = "the clock and wall-clock time";

// The parameter names follow the signature letters in order: SI is format, then time.
extern const FunctionDoc mod_time_function_docs[] = {
    {"GET_TIMER", "", "",
     "milliseconds since the program started (the engine's clock)",
     ""},
    {"TIME", "", "",
     "the wall-clock time in seconds since 1970",
     ""},
    {"FTIME", "SI", "format, time",
     "the time formatted with strftime-style codes (%d, %m, %Y, %H ...) as text",
     "an empty text for a format that gives nothing"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_time_variable_docs[] = {
    {nullptr, nullptr},
};
