// Definition tables of libwm: quit request and window events.
#include "modules/modules.h"

// The window events handled here arrive through the event pump that libsdlhandler registers, hence
// the dependency.
const char *libwm_module_dependencies[] = {"libsdlhandler", nullptr};

const ConstantDef libwm_constants_def[] = {
    {nullptr, 0, 0},
};

const char libwm_types_def[] = "";

// The defaults describe a window that is shown, focused and under the pointer, with no quit
// requested.
const char libwm_globals_def[] =
    "INT exit_status = 0;\n"
    "INT window_status = 1;\n"
    "INT focus_status = 1;\n"
    "INT mouse_status = 1;\n";

const char libwm_locals_def[] = "";

const ExportedFunction libwm_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup libwm_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
