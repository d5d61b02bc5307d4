// Definition tables of mod_sys: system functions.
#include "core/dcb.h"
#include "modules/modules.h"

const char *mod_sys_module_dependencies[] = {nullptr};

const ConstantDef mod_sys_constants_def[] = {
    {"_P_WAIT", TYPE_DWORD, 0},
    {"_P_NOWAIT", TYPE_DWORD, 1},
    {nullptr, 0, 0},
};

const char mod_sys_types_def[] = "";

const char mod_sys_globals_def[] = "";

const char mod_sys_locals_def[] = "";

// The function table is mod_sys_exported_functions, defined in modules/mod_sys/mod_sys.cpp.

DlVarFixup mod_sys_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_sys_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
