// Definition tables of mod_draw: drawing functions.
#include "core/dcb.h"
#include "modules/mod_draw/mod_draw.h"
#include "modules/mod_draw/mod_draw_pixel.h"
#include "modules/modules.h"

// Describes mod_draw as tables: the modules it depends on, its constants and variables, and the
// functions programs can call, each tied to its native.
const char *mod_draw_module_dependencies[] = {"libgrbase", "librender", "libdraw", nullptr};

const ConstantDef mod_draw_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_draw_types_def[] = "";

const char mod_draw_globals_def[] = "";

const char mod_draw_locals_def[] = "";

// The parameter string has one letter for each entry the native reads from its params array, so
// the two must change together. DRAW_CURVE has nine: p[0] to p[7] are the coordinates and p[8] is
// the level. The row of nulls ends the table and must stay last.
const ExportedFunction mod_draw_exported_functions[] = {
    {"DRAWING_MAP", "II", TYPE_INT, moddraw_drawing_map},
    {"DRAWING_COLOR", "I", TYPE_INT, moddraw_drawing_color},
    {"DRAW_LINE", "IIII", TYPE_INT, moddraw_draw_line},
    {"DRAW_RECT", "IIII", TYPE_INT, moddraw_draw_rect},
    {"DRAW_BOX", "IIII", TYPE_INT, moddraw_draw_box},
    {"DRAW_CIRCLE", "III", TYPE_INT, moddraw_draw_circle},
    {"DRAW_FCIRCLE", "III", TYPE_INT, moddraw_draw_fcircle},
    {"DRAW_CURVE", "IIIIIIIII", TYPE_INT, moddraw_draw_curve},
    {"DRAWING_Z", "I", TYPE_INT, moddraw_drawing_z},
    {"DELETE_DRAW", "I", TYPE_INT, moddraw_delete_draw},
    {"MOVE_DRAW", "III", TYPE_INT, moddraw_move_draw},
    {"DRAWING_ALPHA", "I", TYPE_INT, moddraw_drawing_alpha},
    {"DRAWING_STIPPLE", "I", TYPE_INT, moddraw_drawing_stipple},
    {"PUT_PIXEL", "III", TYPE_INT, moddraw_put_pixel},
    {"GET_PIXEL", "II", TYPE_INT, moddraw_get_pixel},
    {"MAP_GET_PIXEL", "IIII", TYPE_INT, moddraw_map_get_pixel},
    {"MAP_PUT_PIXEL", "IIIII", TYPE_INT, moddraw_map_put_pixel},
    {nullptr, nullptr, 0, nullptr},
};

// Holds only the end row, as this module has no variables to fix up.
DlVarFixup mod_draw_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_draw_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
