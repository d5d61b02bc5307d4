// Reference descriptions of mod_rand (see modules/docs.h).
#include "modules/docs.h"

// Help text for the two random-number functions; there are no variables to describe.
extern const char mod_rand_summary[] = "random numbers";

// The bounds may come in either order: RAND(6, 1) also draws from 1 to 6.
extern const FunctionDoc mod_rand_function_docs[] = {
    {"RAND_SEED", "I", "seed",
     "restarts the random sequence from the seed; 1",
     ""},
    {"RAND", "II", "low, high",
     "a random integer from low to high (both included)",
     ""},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_rand_variable_docs[] = {
    {nullptr, nullptr},
};
