// The window events of libwm: the quit request and the window's state as
// the globals exit_status, window_status, focus_status and mouse_status.
// exit_status is 1 only during the frame after a quit request; the others
// keep their last value. Main thread only.
#pragma once

#include "core/fixup.h"
#include "core/sysproc.h"

// Handler hook (priority 4700): resets exit_status, then takes every event
// from SDL_QUIT through SDL_WINDOWEVENT out of the queue (application
// life-cycle, locale and display events are dropped). A restored window
// gets the current mode applied again when a mode has been set.
void wm_events(void);

// The program globals the window events write, in this row order (bound by
// libwm's binding).
enum WmVar { WM_VAR_EXIT_STATUS, WM_VAR_WINDOW_STATUS, WM_VAR_FOCUS_STATUS, WM_VAR_MOUSE_STATUS, WM_VAR_COUNT };
extern FixupRows wm_vars;
