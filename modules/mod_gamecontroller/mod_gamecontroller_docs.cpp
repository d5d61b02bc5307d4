// Reference descriptions of mod_gamecontroller (see modules/docs.h).
#include "modules/docs.h"

extern const char mod_gamecontroller_summary[] = "game controllers: buttons, axes, rumble and names";

extern const FunctionDoc mod_gamecontroller_function_docs[] = {
    {"CONTROLLER_NUM", "", "",
     "number of joystick devices SDL reports (`SDL_NumJoysticks`)",
     ""},
    {"CONTROLLER_OPEN", "I", "device",
     "-1 when the device is not a game controller; otherwise opens it and returns the handle (an open that SDL refuses still takes a handle, whose entry stays empty)",
     "-1 when the device is not a game controller; otherwise opens it and returns the handle (an open that SDL refuses still takes a handle, whose entry stays empty)"},
    {"CONTROLLER_CLOSE", "I", "handle",
     "0 after closing; -1 for an invalid, empty or detached handle",
     "-1 for an invalid, empty or detached handle"},
    {"CONTROLLER_GETBUTTON", "II", "handle, button",
     "1 or 0; -1 for an invalid, empty or detached handle",
     "1 or 0; -1 for an invalid, empty or detached handle"},
    {"CONTROLLER_GETAXIS", "II", "handle, axis",
     "axis value -32768...32767 (triggers 0...32767); -1 for an invalid, empty or detached handle",
     "-1 for an invalid, empty or detached handle"},
    {"CONTROLLER_GETNAME", "I", "handle",
     "SDL's controller name, or \"INVALID\"",
     "SDL's controller name, or \"INVALID\""},
    {"CONTROLLER_RUMBLE", "IIII", "handle, low, high, milliseconds",
     "SDL's rumble result, or -1",
     "SDL's rumble result, or -1"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_gamecontroller_variable_docs[] = {
    {nullptr, nullptr},
};
