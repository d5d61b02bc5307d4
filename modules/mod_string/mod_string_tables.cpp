// Definition tables of mod_string: string functions.
#include "modules/modules.h"

const char *mod_string_module_dependencies[] = {nullptr};

const ConstantDef mod_string_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_string_types_def[] = "";

const char mod_string_globals_def[] = "";

const char mod_string_locals_def[] = "";

// The function table is mod_string_exported_functions, defined in modules/mod_string/mod_string.cpp.

DlVarFixup mod_string_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_string_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
