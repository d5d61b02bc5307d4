// Definition tables of mod_time: time functions.
#include "modules/modules.h"

const char *mod_time_module_dependencies[] = {nullptr};

const ConstantDef mod_time_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_time_types_def[] = "";

const char mod_time_globals_def[] = "";

const char mod_time_locals_def[] = "";

// The function table is mod_time_exported_functions, defined in modules/mod_time/mod_time.cpp.

DlVarFixup mod_time_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_time_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
