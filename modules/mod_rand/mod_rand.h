// mod_rand: random numbers from the platform's 48-bit generator
// (srand48/lrand48); the module keeps no state of its own.
#pragma once

#include <cstdint>

#include "core/sysproc.h"

int modrand_rand_seed(Instance *caller, int *params);
int modrand_rand(Instance *caller, int *params);

// An integer in min(a, b) .. max(a, b), every value of the range reachable,
// including ranges wider than 2^31 values.
int modrand_between(int a, int b);

extern const ExportedFunction mod_rand_exported_functions[];
