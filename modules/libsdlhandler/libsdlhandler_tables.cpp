// Definition tables of libsdlhandler: the SDL event pump (no declarations; runtime entries only).
#include "modules/modules.h"

const char *libsdlhandler_module_dependencies[] = {nullptr};

const ConstantDef libsdlhandler_constants_def[] = {
    {nullptr, 0, 0},
};

const char libsdlhandler_types_def[] = "";

const char libsdlhandler_globals_def[] = "";

const char libsdlhandler_locals_def[] = "";

const ExportedFunction libsdlhandler_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup libsdlhandler_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup libsdlhandler_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
