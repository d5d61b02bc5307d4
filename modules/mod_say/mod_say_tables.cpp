// Definition tables of mod_say: SAY and SAY_FAST.
#include "modules/modules.h"
#include "modules/mod_say/mod_say.h"

// Ties the script names SAY and SAY_FAST to their native functions; the other tables hold only a
// terminator or an empty string.
const char *mod_say_module_dependencies[] = {nullptr};

const ConstantDef mod_say_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_say_types_def[] = "";

const char mod_say_globals_def[] = "";

const char mod_say_locals_def[] = "";

// Result type 0 fits functions whose return value carries nothing.
const ExportedFunction mod_say_exported_functions[] = {
    {"SAY", "S", 0, modsay_say},
    {"SAY_FAST", "S", 0, modsay_say_fast},
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_say_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_say_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
