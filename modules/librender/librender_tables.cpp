// Definition tables of librender: frame pacing, fades, render objects and the render locals of every instance.
// alpha_steps is declared by libgrbase as well; ctype and cnumber by libscroll as well.
#include "core/dcb.h"
#include "modules/modules.h"

const char *librender_module_dependencies[] = {"libgrbase", "libvideo", "libblit", nullptr};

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

const char librender_globals_def[] =
    "INT fps = 0;\n"
    "INT speed_gauge = 0;\n"
    "FLOAT frame_time = 0.0;\n"
    "INT restore_type = 0;\n"
    "INT dump_type = 0;\n"
    "INT fading = 0;\n"
    "INT alpha_steps = 16;\n";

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

const ExportedFunction librender_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup librender_globals_fixup[] = {
    {"fps", 0, -1, -1},
    {"speed_gauge", 0, -1, -1},
    {"frame_time", 0, -1, -1},
    {"restore_type", 0, -1, -1},
    {"dump_type", 0, -1, -1},
    {"fading", 0, -1, -1},
    {"alpha_steps", 0, -1, -1},
    {nullptr, 0, -1, -1},
};

DlVarFixup librender_locals_fixup[] = {
    {"ctype", 0, -1, -1},
    {"cnumber", 0, -1, -1},
    {"x", 0, -1, -1},
    {"y", 0, -1, -1},
    {"z", 0, -1, -1},
    {"file", 0, -1, -1},
    {"graph", 0, -1, -1},
    {"size", 0, -1, -1},
    {"angle", 0, -1, -1},
    {"flags", 0, -1, -1},
    {"alpha", 0, -1, -1},
    {"palette", 0, -1, -1},
    {"region", 0, -1, -1},
    {"resolution", 0, -1, -1},
    {"size_x", 0, -1, -1},
    {"size_y", 0, -1, -1},
    {"blendop", 0, -1, -1},
    {"collision_graph", 0, -1, -1},
    {"_render_reserved_.object_id", 0, -1, -1},
    {"_render_reserved_.graph_ptr", 0, -1, -1},
    {"_render_reserved_._saved_.x", 0, -1, -1},
    {"_render_reserved_._saved_.y", 0, -1, -1},
    {"_render_reserved_._saved_.z", 0, -1, -1},
    {"_render_reserved_._saved_.file", 0, -1, -1},
    {"_render_reserved_._saved_.graph", 0, -1, -1},
    {"_render_reserved_._saved_.size", 0, -1, -1},
    {"_render_reserved_._saved_.angle", 0, -1, -1},
    {"_render_reserved_._saved_.flags", 0, -1, -1},
    {"_render_reserved_._saved_.alpha", 0, -1, -1},
    {"_render_reserved_._saved_.palette", 0, -1, -1},
    {"_render_reserved_._saved_.size_x", 0, -1, -1},
    {"_render_reserved_._saved_.size_y", 0, -1, -1},
    {"_render_reserved_._saved_.blendop", 0, -1, -1},
    {"_render_reserved_._saved_.centerx", 0, -1, -1},
    {"_render_reserved_._saved_.centery", 0, -1, -1},
    {"modr", 0, -1, -1},
    {"modg", 0, -1, -1},
    {"modb", 0, -1, -1},
    {"reserved.status", 0, -1, -1},
    {nullptr, 0, -1, -1},
};
