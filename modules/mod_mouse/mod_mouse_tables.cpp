// Definition tables of mod_mouse: the mouse for scripts (everything lives in libmouse).
#include "modules/modules.h"

const char *mod_mouse_module_dependencies[] = {"libmouse", nullptr};

const ConstantDef mod_mouse_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_mouse_types_def[] = "";

const char mod_mouse_globals_def[] = "";

const char mod_mouse_locals_def[] = "";

const ExportedFunction mod_mouse_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_mouse_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_mouse_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
