// Definition tables of libmouse: the mouse global and pointer.
// The wheelup/wheeldown line stands twice: program layouts depend on the
// repeated members (names resolve to the first of them).
#include "modules/modules.h"

const char *libmouse_module_dependencies[] = {"libsdlhandler", "libgrbase", "libvideo", "libblit", "librender", nullptr};

const ConstantDef libmouse_constants_def[] = {
    {nullptr, 0, 0},
};

const char libmouse_types_def[] = "";

const char libmouse_globals_def[] =
    "STRUCT mouse\n"
    "    INT x = 99999, y = 99999;\n"
    "    INT z = -512;\n"
    "    INT file;\n"
    "    INT graph;\n"
    "    INT angle;\n"
    "    INT size = 100;\n"
    "    INT flags;\n"
    "    INT region;\n"
    "    INT left, middle, right;\n"
    "    INT wheelup, wheeldown;\n"
    "    INT wheelup, wheeldown;\n"
    "    BYTE modr = 255, modg = 255, modb = 255;\n"
    "END\n";

const char libmouse_locals_def[] = "";

const ExportedFunction libmouse_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup libmouse_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
