// mod_wm: the program's window functions.
#pragma once

// Entry points for the module's function table, all of one shape: parameter words in signature
// order go in and one result word comes out. Instance is used only through pointers, so a forward
// declaration is enough.
struct Instance;

int modwm_set_title(Instance *caller, int *params);
int modwm_set_icon(Instance *caller, int *params);
int modwm_minimize(Instance *caller, int *params);
int modwm_move_window(Instance *caller, int *params);
int modwm_get_window_pos(Instance *caller, int *params);
int modwm_get_window_size(Instance *caller, int *params);
int modwm_get_desktop_size(Instance *caller, int *params);
int modwm_disable_screensaver(Instance *caller, int *params);
int modwm_enable_screensaver(Instance *caller, int *params);
int modwm_get_locale(Instance *caller, int *params);
int modwm_messagebox(Instance *caller, int *params);
