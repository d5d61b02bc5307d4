// Reference descriptions of mod_regex (see modules/docs.h).
#include "modules/docs.h"

// Holds the reference text of the regular expression functions as constant tables: a one-line
// summary, a row per function and a row per variable. A function row gives the name, the parameter
// letters, the parameter names, the result and the failure answer.
extern const char mod_regex_summary[] = "regular expressions: search, split, join, replace";

// An empty last string means no failure answer is described. The all-null row marks the end.
extern const FunctionDoc mod_regex_function_docs[] = {
    {"REGEX", "SS", "pattern, text",
     "the position of the first match (case-insensitive); the matches fill regex_reg",
     "-1 when nothing matches or the pattern does not compile (regex_reg is then left alone)"},
    {"REGEX_REPLACE", "SSS", "pattern, text, replacement",
     "the text with matches replaced",
     ""},
    {"STRING_REPLACE", "SSS", "search string, text, replacement",
     "the text with occurrences of the search string replaced",
     ""},
    {"SPLIT", "SSPI", "pattern, text, address of a string array, maximum pieces",
     "number of pieces stored",
     ""},
    {"JOIN", "SPI", "separator, address of a string array, count",
     "the joined text",
     ""},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_regex_variable_docs[] = {
    {"REGEX_REG", "the texts matched by the groups of the last REGEX"},
    {nullptr, nullptr},
};
