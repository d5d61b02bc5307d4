// Definition tables of mod_timers: the self-counting timers.
#include "modules/modules.h"

const char *mod_timers_module_dependencies[] = {nullptr};

const ConstantDef mod_timers_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_timers_types_def[] = "";

const char mod_timers_globals_def[] =
    "INT timer[9];\n";

const char mod_timers_locals_def[] = "";

const ExportedFunction mod_timers_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

// The globals fixups ("timer") are mod_timers_globals_fixup, defined in modules/mod_timers/mod_timers.cpp.

DlVarFixup mod_timers_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
