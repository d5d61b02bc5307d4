// Definition tables of mod_map: map, library, colour and font functions.
#include "core/dcb.h"
#include "modules/modules.h"

const char *mod_map_module_dependencies[] = {"libgrbase", "libvideo", "libblit", "libfont", "libtext", nullptr};

const ConstantDef mod_map_constants_def[] = {
    {"G_WIDTH", TYPE_INT, 0},
    {"G_HEIGHT", TYPE_INT, 1},
    {"G_CENTER_X", TYPE_INT, 2},
    {"G_X_CENTER", TYPE_INT, 2},
    {"G_CENTER_Y", TYPE_INT, 3},
    {"G_Y_CENTER", TYPE_INT, 3},
    {"G_PITCH", TYPE_INT, 4},
    {"G_DEPTH", TYPE_INT, 5},
    {"B_CLEAR", TYPE_INT, 1},
    {"CHARSET_ISO8859", TYPE_INT, 0},
    {"CHARSET_CP850", TYPE_INT, 1},
    {"NFB_VARIABLEWIDTH", TYPE_INT, 0},
    {"NFB_FIXEDWIDTH", TYPE_INT, 1},
    {nullptr, 0, 0},
};

const char mod_map_types_def[] = "";

const char mod_map_globals_def[] = "";

const char mod_map_locals_def[] = "";

const ExportedFunction mod_map_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_map_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_map_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
