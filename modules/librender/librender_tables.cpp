// Definition tables of librender: frame pacing, fades, render objects and the render locals of every instance.
// alpha_steps is declared by libgrbase as well; ctype and cnumber by libscroll as well.
#include "core/dcb.h"
#include "modules/modules.h"

// The closing nullptr marks the end, so the list can be walked without a separate count; new names
// go before it.
const char *librender_module_dependencies[] = {"libgrbase", "libvideo", "libblit", nullptr};

// Several names share a value on purpose of use: 0 is C_SCREEN for ctype but PARTIAL_DUMP for
// dump_type, so a value alone does not identify its constant.
const ConstantDef librender_constants_def[] = {
    {"C_SCREEN", TYPE_DWORD, 0},
    {"PARTIAL_DUMP", TYPE_DWORD, 0},
    {"COMPLETE_DUMP", TYPE_DWORD, 1},
    {"NO_RESTORE", TYPE_DWORD, -1},
    {"PARTIAL_RESTORE", TYPE_DWORD, 0},
    {"COMPLETE_RESTORE", TYPE_DWORD, 1},
    {"BACKGROUND", TYPE_DWORD, 0},
    {"SCREEN", TYPE_DWORD, -1},
    {nullptr, 0, 0},
};

const char librender_types_def[] = "";

// Declarations in the program language, kept as text. The compiler joins the adjacent literals
// into one string, so each needs its own \n to stay on a separate line.
const char librender_globals_def[] =
    "INT fps = 0;\n"
    "INT speed_gauge = 0;\n"
    "FLOAT frame_time = 0.0;\n"
    "INT restore_type = 0;\n"
    "INT dump_type = 0;\n"
    "INT fading = 0;\n"
    "INT alpha_steps = 16;\n";

// Declares the names bound by LIBRENDER_LOCALS, except reserved.status; nested members are bound
// with dots, as in _render_reserved_._saved_.x. The defaults of 100 for sizes and 255 for alpha
// and modulation describe a graph drawn at natural size, opaque and with unchanged colours.
const char librender_locals_def[] =
    "INT ctype = 0;\n"
    "INT cnumber = 0;\n"
    "INT x = 0;\n"
    "INT y = 0;\n"
    "INT z = 0;\n"
    "INT file = 0;\n"
    "INT graph = 0;\n"
    "INT size = 100;\n"
    "INT angle = 0;\n"
    "INT flags = 0;\n"
    "INT alpha = 255;\n"
    "INT palette = 0;\n"
    "INT region = 0;\n"
    "INT resolution = 0;\n"
    "INT size_x = 100;\n"
    "INT size_y = 100;\n"
    "INT blendop = 0;\n"
    "INT collision_graph = 0;\n"
    "STRUCT _render_reserved_\n"
    "    INT object_id = 0;\n"
    "    INT graph_ptr = 0;\n"
    "    STRUCT _saved_\n"
    "        INT x;\n"
    "        INT y;\n"
    "        INT z;\n"
    "        INT file;\n"
    "        INT graph;\n"
    "        INT size;\n"
    "        INT angle;\n"
    "        INT flags;\n"
    "        INT alpha;\n"
    "        INT palette;\n"
    "        INT size_x;\n"
    "        INT size_y;\n"
    "        INT blendop;\n"
    "        INT centerx;\n"
    "        INT centery;\n"
    "    END\n"
    "END\n"
    "BYTE modr = 255, modg = 255, modb = 255;\n";

// No functions to export, so the closing row stands alone.
const ExportedFunction librender_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};
