// Definition tables of mod_joy: joystick functions for scripts.
#include "modules/modules.h"

const char *mod_joy_module_dependencies[] = {"libjoy", nullptr};

const ConstantDef mod_joy_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_joy_types_def[] = "";

const char mod_joy_globals_def[] = "";

const char mod_joy_locals_def[] = "";

const ExportedFunction mod_joy_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_joy_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_joy_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
