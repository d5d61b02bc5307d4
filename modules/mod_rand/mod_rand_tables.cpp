// Definition tables of mod_rand: random numbers.
#include "modules/modules.h"

const char *mod_rand_module_dependencies[] = {nullptr};

const ConstantDef mod_rand_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_rand_types_def[] = "";

const char mod_rand_globals_def[] = "";

const char mod_rand_locals_def[] = "";

// The function table is mod_rand_exported_functions, defined in modules/mod_rand/mod_rand.cpp.

DlVarFixup mod_rand_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_rand_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
