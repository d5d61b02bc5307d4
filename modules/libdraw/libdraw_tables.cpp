// Definition tables of libdraw: drawing primitives (no declarations).
#include "modules/modules.h"

const char *libdraw_module_dependencies[] = {nullptr};

// An array cannot be empty in standard C++, and a reader needs an end mark, so a table without
// entries still has its null-named row.
const ConstantDef libdraw_constants_def[] = {
    {nullptr, 0, 0},
};

const char libdraw_types_def[] = "";

const char libdraw_globals_def[] = "";

const char libdraw_locals_def[] = "";

const ExportedFunction libdraw_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

// A global added to the module needs its row before the null-named one; rows after it would not be
// reached.
DlVarFixup libdraw_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup libdraw_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
