// Definition tables of libscroll: scrolling planes.
// ctype and cnumber are declared by librender as well.
#include "core/dcb.h"
#include "modules/modules.h"

const char *libscroll_module_dependencies[] = {"libgrbase", "libblit", "librender", "libvideo", nullptr};

// C_0 to C_9 are single bits, C_n being 1 << n, so they can be combined in cnumber: C_0 | C_3 is 1
// + 8 = 9. C_SCROLL has the same value as C_0 but belongs in ctype.
const ConstantDef libscroll_constants_def[] = {
    {"C_SCROLL", TYPE_DWORD, 1},
    {"C_0", TYPE_DWORD, 1},
    {"C_1", TYPE_DWORD, 2},
    {"C_2", TYPE_DWORD, 4},
    {"C_3", TYPE_DWORD, 8},
    {"C_4", TYPE_DWORD, 16},
    {"C_5", TYPE_DWORD, 32},
    {"C_6", TYPE_DWORD, 64},
    {"C_7", TYPE_DWORD, 128},
    {"C_8", TYPE_DWORD, 256},
    {"C_9", TYPE_DWORD, 512},
    {nullptr, 0, 0},
};

const char libscroll_types_def[] = "";

// The number in brackets is the highest index, so scroll[9] has ten elements, 0 to 9, one for each
// of C_0 to C_9.
const char libscroll_globals_def[] =
    "STRUCT scroll[9]\n"
    "    INT x0 = 0, y0 = 0;\n"
    "    INT x1 = 0, y1 = 0;\n"
    "    INT z = 512;\n"
    "    INT camera = 0;\n"
    "    INT ratio = 200;\n"
    "    INT speed = 0;\n"
    "    INT region1 = -1;\n"
    "    INT region2 = -1;\n"
    "    INT flags1 = 0;\n"
    "    INT flags2 = 0;\n"
    "    BYTE alpha1 = 255, alpha2 = 255;\n"
    "    BYTE modr1 = 255, modg1 = 255, modb1 = 255;\n"
    "    BYTE modr2 = 255, modg2 = 255, modb2 = 255;\n"
    "    INT follow = -1;\n"
    "    INT reserved[6];\n"
    "END\n";

// Types and defaults equal those in librender_locals_def; keep the two in step.
const char libscroll_locals_def[] =
    "INT ctype = 0;\n"
    "INT cnumber = 0;\n";

const ExportedFunction libscroll_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};
