// Definition tables of mod_dir: directory functions.
#include "modules/modules.h"

const char *mod_dir_module_dependencies[] = {nullptr};

const ConstantDef mod_dir_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_dir_types_def[] = "";

const char mod_dir_globals_def[] =
    "STRUCT fileinfo\n"
    "    STRING path;\n"
    "    STRING name;\n"
    "    INT directory;\n"
    "    INT hidden;\n"
    "    INT readonly;\n"
    "    INT size;\n"
    "    STRING created;\n"
    "    STRING modified;\n"
    "    STRING accessed;\n"
    "    STRING statechg;\n"
    "END\n";

const char mod_dir_locals_def[] = "";

// The function table is mod_dir_exported_functions, defined in modules/mod_dir/mod_dir.cpp.

// The globals fixups ("fileinfo") are mod_dir_globals_fixup, defined in modules/mod_dir/mod_dir.cpp.

DlVarFixup mod_dir_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
