// Definition tables of libblit: the blitter; the constants are the blit flags.
#include "core/dcb.h"
#include "modules/modules.h"

// Null ends the list, so this module names no dependencies.
const char *libblit_module_dependencies[] = {nullptr};

// Each flag is a separate bit, so flags combine with OR and are tested one by one: B_HMIRROR with
// B_ALPHA gives 1 | 8 = 9. No name here covers bit 4.
const ConstantDef libblit_constants_def[] = {
    {"B_HMIRROR", TYPE_DWORD, 1},
    {"B_VMIRROR", TYPE_DWORD, 2},
    {"B_ALPHA", TYPE_DWORD, 8},
    {"B_ABLEND", TYPE_DWORD, 16},
    {"B_SBLEND", TYPE_DWORD, 32},
    {"B_MBLEND", TYPE_DWORD, 64},
    {"B_NOCOLORKEY", TYPE_DWORD, 128},
    {nullptr, 0, 0},
};

const char libblit_types_def[] = "";

const char libblit_globals_def[] = "";

const char libblit_locals_def[] = "";

const ExportedFunction libblit_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup libblit_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

// The fixup arrays are not const, unlike the definition tables above; a null name marks their end.
DlVarFixup libblit_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
