// Reference descriptions of mod_sort (see modules/docs.h).
#include "modules/docs.h"

// Holds the reference text of the sort functions, with a separate row for each form that takes an
// element count.
extern const char mod_sort_summary[] = "sorting arrays of values and structures";

// For a plain array the count is checked against its length: n = 12 on 10 elements answers 0,
// while behind a pointer only the program's memory limits it. Each V++ fills three words, so KSORT
// finds its key at params[3] and its count at params[6].
extern const FunctionDoc mod_sort_function_docs[] = {
    {"SORT", "V++", "the array",
     "sorts the array in place by the first member of its elements; 1",
     "0 for a variable that is not an array of 2 or more elements, or a key type that cannot be sorted; the data is left untouched"},
    {"SORT", "V++I", "the variable, number of elements n",
     "sorts the first n elements in place (a pointer is followed, a single variable counts as one element); 1",
     "0 for a key type that cannot be sorted; the data is left untouched"},
    {"KSORT", "V++V++", "the array, the key field",
     "sorts the array in place by the key field of its elements; 1",
     "0 for a variable that is not an array of 2 or more elements, a key outside the first element or a key type that cannot be sorted; the data is left untouched"},
    {"KSORT", "V++V++I", "the variable, the key field, number of elements n",
     "sorts the first n elements in place by the key field (a pointer is followed); 1",
     "0 for a key outside the first element or a key type that cannot be sorted; the data is left untouched"},
    {"QUICKSORT", "PIIIBB", "address, element size, element count, key offset, key size, key kind",
     "1",
     ""},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_sort_variable_docs[] = {
    {nullptr, nullptr},
};
