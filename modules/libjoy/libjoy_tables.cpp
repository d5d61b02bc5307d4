// Definition tables of libjoy: joystick engine; the constants are SDL's hat positions.
#include "core/dcb.h"
#include "modules/modules.h"

const char *libjoy_module_dependencies[] = {"libsdlhandler", nullptr};

// The four directions are single bits and each diagonal is the OR of its two neighbours:
// JOY_HAT_RIGHTUP is 2 | 1 = 3, JOY_HAT_LEFTDOWN is 8 | 4 = 12. A test for "up at all" must
// therefore mask with 1, since comparing for equality misses 3 and 9. Centred is 0 and has no bit
// to test.
const ConstantDef libjoy_constants_def[] = {
    {"JOY_HAT_CENTERED", TYPE_DWORD, 0},
    {"JOY_HAT_UP", TYPE_DWORD, 1},
    {"JOY_HAT_RIGHT", TYPE_DWORD, 2},
    {"JOY_HAT_DOWN", TYPE_DWORD, 4},
    {"JOY_HAT_LEFT", TYPE_DWORD, 8},
    {"JOY_HAT_RIGHTUP", TYPE_DWORD, 3},
    {"JOY_HAT_RIGHTDOWN", TYPE_DWORD, 6},
    {"JOY_HAT_LEFTUP", TYPE_DWORD, 9},
    {"JOY_HAT_LEFTDOWN", TYPE_DWORD, 12},
    {nullptr, 0, 0},
};

const char libjoy_types_def[] = "";

const char libjoy_globals_def[] = "";

const char libjoy_locals_def[] = "";

const ExportedFunction libjoy_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup libjoy_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup libjoy_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
