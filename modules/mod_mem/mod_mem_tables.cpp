// Definition tables of mod_mem: memory functions.
#include "modules/modules.h"

const char *mod_mem_module_dependencies[] = {nullptr};

const ConstantDef mod_mem_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_mem_types_def[] = "";

const char mod_mem_globals_def[] = "";

const char mod_mem_locals_def[] = "";

// The function table is mod_mem_exported_functions, defined in modules/mod_mem/mod_mem.cpp.

DlVarFixup mod_mem_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_mem_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
