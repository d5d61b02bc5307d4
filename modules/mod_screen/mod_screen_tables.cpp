// Definition tables of mod_screen: regions, background drawing and screen capture.
#include "core/dcb.h"
#include "modules/modules.h"
#include "modules/mod_screen/mod_screen.h"

// Describes the module through tables: the libraries it depends on, its exported functions and the
// variables it needs bound. The natives read instance locals through the fixup table here, so its
// row order is part of their code.
const char *mod_screen_module_dependencies[] = {"libgrbase", "libvideo", "libblit", "librender", nullptr};

const ConstantDef mod_screen_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_screen_types_def[] = "";

const char mod_screen_globals_def[] = "";

const char mod_screen_locals_def[] = "";

// Each letter stands for one parameter word; the native indexes that far without checking.
const ExportedFunction mod_screen_exported_functions[] = {
    {"REGION_DEFINE", "IIIII", TYPE_INT, modscreen_region_define},
    {"REGION_OUT", "II", TYPE_INT, modscreen_region_out},
    {"PUT", "IIII", TYPE_INT, modscreen_put},
    {"XPUT", "IIIIIIII", TYPE_INT, modscreen_xput},
    {"SCREEN_PUT", "II", TYPE_INT, modscreen_screen_put},
    {"SCREEN_CLEAR", "", TYPE_INT, modscreen_screen_clear},
    {"SCREEN_GET", "", TYPE_INT, modscreen_screen_get},
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_screen_globals_fixup[] = {
    {"scroll", 0, -1, -1},
    {nullptr, 0, -1, -1},
};

// screen_local uses these positions: 0 is ctype, 1 is cnumber. Insert new rows after them, before
// the terminator.
DlVarFixup mod_screen_locals_fixup[] = {
    {"ctype", 0, -1, -1},
    {"cnumber", 0, -1, -1},
    {nullptr, 0, -1, -1},
};
