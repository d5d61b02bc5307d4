// Reference descriptions of mod_say (see modules/docs.h).
#include "modules/docs.h"

// Holds the reference text for the two logging functions as constant tables, each closed by a null
// row.
extern const char mod_say_summary[] = "writing lines to the log";

// The single letter S matches the one string word modsay_say reads from params[0].
extern const FunctionDoc mod_say_function_docs[] = {
    {"SAY", "S", "text",
     "logs the text as an information line",
     ""},
    {"SAY_FAST", "S", "text",
     "logs the text as an information line without flushing standard output",
     ""},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_say_variable_docs[] = {
    {nullptr, nullptr},
};
