// Reference descriptions of mod_sort (see modules/docs.h).
#include "modules/docs.h"

extern const char mod_sort_summary[] = "sorting arrays of values and structures";

extern const FunctionDoc mod_sort_function_docs[] = {
    {"SORT", "V++", "the array",
     "1 when sorted, 0 when refused",
     "1 when sorted, 0 when refused"},
    {"SORT", "V++I", "the variable, number of elements n",
     "1 or 0",
     "1 or 0"},
    {"KSORT", "V++V++", "the array, the key field",
     "1 or 0",
     "1 or 0"},
    {"KSORT", "V++V++I", "the variable, the key field, number of elements n",
     "1 or 0",
     "1 or 0"},
    {"QUICKSORT", "PIIIBB", "address, element size, element count, key offset, key size, key kind",
     "1",
     ""},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_sort_variable_docs[] = {
    {nullptr, nullptr},
};
