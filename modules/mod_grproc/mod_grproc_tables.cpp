// Definition tables of mod_grproc: movement and collision.
#include "core/dcb.h"
#include "modules/mod_grproc/mod_grproc.h"
#include "modules/modules.h"

// Describes the module as data: the libraries it depends on, the local structure it adds to
// scripts, the functions it exports and the script variables it refers to. An export row ties a
// script name and signature to a native function that receives the caller and an int array.
// Variables are named by text in the fixup tables. A null entry ends each list, so new rows must
// go before it.
const char *mod_grproc_module_dependencies[] = {"libmouse", "libgrbase", "libvideo", "librender", "libblit", nullptr};

const ConstantDef mod_grproc_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_grproc_types_def[] = "";

const char mod_grproc_globals_def[] = "";

// Written in the script language's own declaration syntax. The three field names appear again,
// with the structure's name as prefix, in the locals fixup table, so a rename must be made in both
// places.
const char mod_grproc_locals_def[] =
    "STRUCT _mod_grproc_reserved\n"
    "    INT type_scan;\n"
    "    INT id_scan;\n"
    "    INT context;\n"
    "END\n";

const ExportedFunction mod_grproc_exported_functions[] = {
    {"ADVANCE", "I", TYPE_INT, modgrproc_advance},
    {"XADVANCE", "II", TYPE_INT, modgrproc_xadvance},
    {"GET_ANGLE", "I", TYPE_INT, modgrproc_get_angle},
    {"GET_DIST", "I", TYPE_INT, modgrproc_get_dist},
    {"COLLISION", "I", TYPE_INT, modgrproc_collision},
    {"COLLISION_BOX", "I", TYPE_INT, modgrproc_collision_box},
    {"COLLISION_CIRCLE", "I", TYPE_INT, modgrproc_collision_circle},
    {"GET_REAL_POINT", "IPP", TYPE_INT, modgrproc_get_real_point},
    {nullptr, nullptr, 0, nullptr},
};

// Unlike the constant and export tables, the fixup tables are not const, so their rows can be
// filled in at run time; every row starts with the same 0, -1, -1.
DlVarFixup mod_grproc_globals_fixup[] = {
    {"mouse.x", 0, -1, -1},
    {"mouse.y", 0, -1, -1},
    {"scroll", 0, -1, -1},
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_grproc_locals_fixup[] = {
    {"id", 0, -1, -1},
    {"reserved.status", 0, -1, -1},
    {"ctype", 0, -1, -1},
    {"cnumber", 0, -1, -1},
    {"x", 0, -1, -1},
    {"y", 0, -1, -1},
    {"angle", 0, -1, -1},
    {"size", 0, -1, -1},
    {"size_x", 0, -1, -1},
    {"size_y", 0, -1, -1},
    {"flags", 0, -1, -1},
    {"resolution", 0, -1, -1},
    {"_mod_grproc_reserved.type_scan", 0, -1, -1},
    {"_mod_grproc_reserved.id_scan", 0, -1, -1},
    {"_mod_grproc_reserved.context", 0, -1, -1},
    {nullptr, 0, -1, -1},
};
