// Definition tables of mod_debug: the debug console.
#include "modules/modules.h"

const char *mod_debug_module_dependencies[] = {"libkey", "librender", nullptr};

const ConstantDef mod_debug_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_debug_types_def[] = "";

const char mod_debug_globals_def[] = "";

const char mod_debug_locals_def[] = "";

const ExportedFunction mod_debug_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

// shift_status is used by this module but not declared by it, so its name must match the declaring
// module's. The row with a null name ends the table.
DlVarFixup mod_debug_globals_fixup[] = {
    {"shift_status", 0, -1, -1},
    {nullptr, 0, -1, -1},
};

