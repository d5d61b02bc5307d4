/*
 * Lets the window-event code reach the four status globals, whose table is handed over at
 * initialisation, and registers wm_events as the handler at 4700.
 */
#include "modules/libwm/libwm.h"

#include "input/window_events.h"
#include "modules/modules.h"

#define LIBWM_GLOBALS(X)                          \
    X(WM_VAR_EXIT_STATUS, "exit_status")          \
    X(WM_VAR_WINDOW_STATUS, "window_status")      \
    X(WM_VAR_FOCUS_STATUS, "focus_status")        \
    X(WM_VAR_MOUSE_STATUS, "mouse_status")
ORV_FIXUP_TABLE(libwm_globals_fixup, LIBWM_GLOBALS, WM_VAR_COUNT)

HandlerHook libwm_handler_hooks[] = {
    {4700, wm_events},
    {0, nullptr},
};

void libwm_module_initialize(void) { wm_vars.rows = libwm_globals_fixup; }
