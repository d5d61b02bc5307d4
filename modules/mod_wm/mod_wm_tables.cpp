// Definition tables of mod_wm: window functions.
#include "core/dcb.h"
#include "modules/modules.h"

const char *mod_wm_module_dependencies[] = {"libgrbase", "libvideo", "libwm", nullptr};

const ConstantDef mod_wm_constants_def[] = {
    {"MESSAGEBOX_ERROR", TYPE_INT, 16},
    {"MESSAGEBOX_WARNING", TYPE_INT, 32},
    {"MESSAGEBOX_INFORMATION", TYPE_INT, 64},
    {nullptr, 0, 0},
};

const char mod_wm_types_def[] = "";

const char mod_wm_globals_def[] = "";

const char mod_wm_locals_def[] = "";

const ExportedFunction mod_wm_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_wm_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_wm_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
