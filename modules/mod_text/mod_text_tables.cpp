// Definition tables of mod_text: text functions.
#include "core/dcb.h"
#include "modules/modules.h"

const char *mod_text_module_dependencies[] = {"libgrbase", "libblit", "libtext", "libfont", nullptr};

const ConstantDef mod_text_constants_def[] = {
    {"ALIGN_TOP_LEFT", TYPE_INT, 0},
    {"ALIGN_TOP", TYPE_INT, 1},
    {"ALIGN_TOP_RIGHT", TYPE_INT, 2},
    {"ALIGN_CENTER_LEFT", TYPE_INT, 3},
    {"ALIGN_CENTER", TYPE_INT, 4},
    {"ALIGN_CENTER_RIGHT", TYPE_INT, 5},
    {"ALIGN_BOTTOM_LEFT", TYPE_INT, 6},
    {"ALIGN_BOTTOM", TYPE_INT, 7},
    {"ALIGN_BOTTOM_RIGHT", TYPE_INT, 8},
    {"ALL_TEXT", TYPE_INT, 0},
    {nullptr, 0, 0},
};

const char mod_text_types_def[] = "";

const char mod_text_globals_def[] = "";

const char mod_text_locals_def[] = "";

const ExportedFunction mod_text_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_text_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_text_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
