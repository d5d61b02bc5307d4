// Definition tables of mod_math: maths functions.
#include "core/dcb.h"
#include "modules/modules.h"

const char *mod_math_module_dependencies[] = {nullptr};

const ConstantDef mod_math_constants_def[] = {
    {"PI", TYPE_INT, 180000},
    {nullptr, 0, 0},
};

const char mod_math_types_def[] = "";

const char mod_math_globals_def[] = "";

const char mod_math_locals_def[] = "";

// The function table is mod_math_exported_functions, defined in modules/mod_math/mod_math.cpp.

DlVarFixup mod_math_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_math_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
