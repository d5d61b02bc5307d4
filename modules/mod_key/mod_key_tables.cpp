// Definition tables of mod_key: KEY.
#include "core/dcb.h"
#include "modules/mod_key/mod_key.h"
#include "modules/modules.h"

// Registers KEY as a function of one integer that returns an integer, and names libkey as its
// dependency; the constant and fixup tables hold nothing but their null end rows.
const char *mod_key_module_dependencies[] = {"libkey", nullptr};

const ConstantDef mod_key_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_key_types_def[] = "";

const char mod_key_globals_def[] = "";

const char mod_key_locals_def[] = "";

const ExportedFunction mod_key_exported_functions[] = {
    {"KEY", "I", TYPE_INT, modkey_key},
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_key_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_key_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
