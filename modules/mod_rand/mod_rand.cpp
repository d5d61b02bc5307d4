// mod_rand native functions.
//
// A range of up to 2^31 values takes one lrand48() draw (lo + draw mod span),
// so seeded sequences are those of the platform generator. Wider ranges
// (up to the whole int range, 2^32 values) combine two draws into a 62-bit
// value first, so the span is computed and reduced in 64 bits without
// overflow and the upper part of the range is reachable.
#include "modules/mod_rand/mod_rand.h"

#include <cstdlib>

int modrand_between(int a, int b) {
    int64_t lo = a < b ? a : b, hi = a < b ? b : a;
    uint64_t span = (uint64_t)(hi - lo) + 1;
    uint64_t draw = (uint64_t)lrand48();
    if (span > (1ull << 31)) draw = (draw << 31) | (uint64_t)lrand48();
    return (int)(lo + (int64_t)(draw % span));
}

int modrand_rand_seed(Instance *, int *params) {
    srand48(params[0]);
    return 1;
}

int modrand_rand(Instance *, int *params) {
    return modrand_between(params[0], params[1]);
}

const ExportedFunction mod_rand_exported_functions[] = {
    {"RAND_SEED", "I", 1, modrand_rand_seed},
    {"RAND", "II", 1, modrand_rand},
    {nullptr, nullptr, 0, nullptr},
};
