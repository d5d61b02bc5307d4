// Reference descriptions of mod_gamecontroller (see modules/docs.h).
#include "modules/docs.h"

// Holds only descriptive text: a one-line summary, a table of functions and a table of variables,
// both closed by a row of nulls. `extern` on the definitions is needed because const objects at
// namespace scope are otherwise private to their source.
extern const char mod_gamecontroller_summary[] = "game controllers: buttons, axes, rumble and names";

// Parameter codes and names pair up in order: "IIII" goes with the four names of
// CONTROLLER_RUMBLE. The codes repeat those of the exported-function table, so both must change
// together.
extern const FunctionDoc mod_gamecontroller_function_docs[] = {
    {"CONTROLLER_NUM", "", "",
     "number of joystick devices SDL reports (`SDL_NumJoysticks`)",
     ""},
    {"CONTROLLER_OPEN", "I", "device",
     "opens the game controller; its handle (an open that SDL refuses still takes a handle, whose entry stays empty)",
     "-1 when the device is not a game controller"},
    {"CONTROLLER_CLOSE", "I", "handle",
     "0 after closing; -1 for an invalid, empty or detached handle",
     "-1 for an invalid, empty or detached handle"},
    {"CONTROLLER_GETBUTTON", "II", "handle, button",
     "1 while the button is held, else 0",
     "-1 for an invalid, empty or detached handle"},
    {"CONTROLLER_GETAXIS", "II", "handle, axis",
     "axis value -32768...32767 (triggers 0...32767); -1 for an invalid, empty or detached handle",
     "-1 for an invalid, empty or detached handle"},
    {"CONTROLLER_GETNAME", "I", "handle",
     "SDL's name of the controller",
     "\"INVALID\" for an invalid, empty or detached handle"},
    {"CONTROLLER_RUMBLE", "IIII", "handle, low, high, milliseconds",
     "rumbles the controller (strengths 0...255) for the milliseconds; SDL's rumble result",
     "-1 for an invalid, empty or detached handle"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Only the end row, as no variables are described.
extern const VariableDoc mod_gamecontroller_variable_docs[] = {
    {nullptr, nullptr},
};
