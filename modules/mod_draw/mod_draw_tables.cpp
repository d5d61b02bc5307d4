// Definition tables of mod_draw: drawing functions.
#include "modules/modules.h"

const char *mod_draw_module_dependencies[] = {"libgrbase", "librender", "libdraw", nullptr};

const ConstantDef mod_draw_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_draw_types_def[] = "";

const char mod_draw_globals_def[] = "";

const char mod_draw_locals_def[] = "";

const ExportedFunction mod_draw_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_draw_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_draw_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
