// Definition tables of mod_sort: sorting.
#include "modules/modules.h"

const char *mod_sort_module_dependencies[] = {nullptr};

const ConstantDef mod_sort_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_sort_types_def[] = "";

const char mod_sort_globals_def[] = "";

const char mod_sort_locals_def[] = "";

// The function table is mod_sort_exported_functions, defined in modules/mod_sort/mod_sort.cpp.

DlVarFixup mod_sort_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_sort_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
