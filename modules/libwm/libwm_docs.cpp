// Reference descriptions of libwm (see modules/docs.h).
#include "modules/docs.h"

extern const char libwm_summary[] = "window events: quit requests, focus, visibility";

extern const FunctionDoc libwm_function_docs[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// EXIT_STATUS is described as a signal lasting one frame, while the other three hold for as long
// as the state does, so a program that skips a frame's check can miss a quit request.
extern const VariableDoc libwm_variable_docs[] = {
    {"EXIT_STATUS", "1 during the frame after the system asked the game to quit (window closed)"},
    {"WINDOW_STATUS", "1 while the window is shown, 0 while minimised or hidden"},
    {"FOCUS_STATUS", "1 while the window has the keyboard focus"},
    {"MOUSE_STATUS", "1 while the pointer is inside the window"},
    {nullptr, nullptr},
};
