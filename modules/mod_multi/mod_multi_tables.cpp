// Definition tables of mod_multi: touch points.
#include "core/dcb.h"
#include "modules/mod_multi/mod_multi.h"
#include "modules/modules.h"

// Declares the touch module to the runtime: its library dependency, one constant and two
// functions, in tables closed by null rows.
const char *mod_multi_module_dependencies[] = {"libsdlhandler", nullptr};

// Scripts see 10, matching finger indexes 0..9; keep it equal to the limit field_value checks.
const ConstantDef mod_multi_constants_def[] = {
    {"MULTI_MAX_POINTERS", TYPE_DWORD, 10},
    {nullptr, 0, 0},
};

const char mod_multi_types_def[] = "";

const char mod_multi_globals_def[] = "";

const char mod_multi_locals_def[] = "";

const ExportedFunction mod_multi_exported_functions[] = {
    {"MULTI_NUMPOINTERS", "", TYPE_INT, modmulti_numpointers},
    {"MULTI_INFO", "IS", TYPE_INT, modmulti_info},
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_multi_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_multi_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
