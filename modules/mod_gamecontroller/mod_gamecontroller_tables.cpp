// Definition tables of mod_gamecontroller: game controllers; constants follow SDL's game-controller numbering.
#include "core/dcb.h"
#include "modules/modules.h"
#include "modules/mod_gamecontroller/mod_gamecontroller.h"

// Supplies the tables that describe the game-controller module to the rest of the program: its
// constants, its variable fixups and its callable functions. Programs pass the constants as
// parameter words to the functions listed further down, which hand them on to the input layer.
const char *mod_gamecontroller_module_dependencies[] = {nullptr};

// The wrappers pass button and axis numbers on untranslated, so these values must stay equal to
// SDL's. Each MAX is one past the last usable number: buttons run from 0 to 14 with MAX 15, axes
// from 0 to 5 with MAX 6.
const ConstantDef mod_gamecontroller_constants_def[] = {
    {"CONTROLLER_INVALID", TYPE_DWORD, -1},
    {"CONTROLLER_BUTTON_INVALID", TYPE_DWORD, -1},
    {"CONTROLLER_BUTTON_A", TYPE_DWORD, 0},
    {"CONTROLLER_BUTTON_B", TYPE_DWORD, 1},
    {"CONTROLLER_BUTTON_X", TYPE_DWORD, 2},
    {"CONTROLLER_BUTTON_Y", TYPE_DWORD, 3},
    {"CONTROLLER_BUTTON_BACK", TYPE_DWORD, 4},
    {"CONTROLLER_BUTTON_GUIDE", TYPE_DWORD, 5},
    {"CONTROLLER_BUTTON_START", TYPE_DWORD, 6},
    {"CONTROLLER_BUTTON_LEFTSTICK", TYPE_DWORD, 7},
    {"CONTROLLER_BUTTON_RIGHTSTICK", TYPE_DWORD, 8},
    {"CONTROLLER_BUTTON_LEFTSHOULDER", TYPE_DWORD, 9},
    {"CONTROLLER_BUTTON_RIGHTSHOULDER", TYPE_DWORD, 10},
    {"CONTROLLER_BUTTON_DPAD_UP", TYPE_DWORD, 11},
    {"CONTROLLER_BUTTON_DPAD_DOWN", TYPE_DWORD, 12},
    {"CONTROLLER_BUTTON_DPAD_LEFT", TYPE_DWORD, 13},
    {"CONTROLLER_BUTTON_DPAD_RIGHT", TYPE_DWORD, 14},
    {"CONTROLLER_BUTTON_MAX", TYPE_DWORD, 15},
    {"CONTROLLER_AXIS_INVALID", TYPE_DWORD, -1},
    {"CONTROLLER_AXIS_LEFTX", TYPE_DWORD, 0},
    {"CONTROLLER_AXIS_LEFTY", TYPE_DWORD, 1},
    {"CONTROLLER_AXIS_RIGHTX", TYPE_DWORD, 2},
    {"CONTROLLER_AXIS_RIGHTY", TYPE_DWORD, 3},
    {"CONTROLLER_AXIS_TRIGGERLEFT", TYPE_DWORD, 4},
    {"CONTROLLER_AXIS_TRIGGERRIGHT", TYPE_DWORD, 5},
    {"CONTROLLER_AXIS_MAX", TYPE_DWORD, 6},
    {nullptr, 0, 0},
};

const char mod_gamecontroller_types_def[] = "";

const char mod_gamecontroller_globals_def[] = "";

const char mod_gamecontroller_locals_def[] = "";

// The number of code letters must match the words the function reads: CONTROLLER_RUMBLE has "IIII"
// and uses p[0] to p[3]. CONTROLLER_GETNAME is TYPE_STRING because its int is a string id holding
// a reference for the caller.
const ExportedFunction mod_gamecontroller_exported_functions[] = {
    {"CONTROLLER_NUM", "", TYPE_INT, modgamecontroller_num},
    {"CONTROLLER_OPEN", "I", TYPE_INT, modgamecontroller_open},
    {"CONTROLLER_CLOSE", "I", TYPE_INT, modgamecontroller_close},
    {"CONTROLLER_GETBUTTON", "II", TYPE_INT, modgamecontroller_getbutton},
    {"CONTROLLER_GETAXIS", "II", TYPE_INT, modgamecontroller_getaxis},
    {"CONTROLLER_GETNAME", "I", TYPE_STRING, modgamecontroller_getname},
    {"CONTROLLER_RUMBLE", "IIII", TYPE_INT, modgamecontroller_rumble},
    {nullptr, nullptr, 0, nullptr},
};

// Just the end row, since the module's functions work from their parameters alone and read no
// program variables.
DlVarFixup mod_gamecontroller_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_gamecontroller_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
