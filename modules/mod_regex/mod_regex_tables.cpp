// Definition tables of mod_regex: regular expressions.
#include "modules/modules.h"

const char *mod_regex_module_dependencies[] = {nullptr};

const ConstantDef mod_regex_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_regex_types_def[] = "";

const char mod_regex_globals_def[] =
    "STRING regex_reg[15];\n";

const char mod_regex_locals_def[] = "";

// The function table is mod_regex_exported_functions, defined in modules/mod_regex/mod_regex.cpp.

// The globals fixups ("regex_reg") are mod_regex_globals_fixup, defined in modules/mod_regex/mod_regex.cpp.

DlVarFixup mod_regex_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
