// The event pump of libsdlhandler: once per frame it drops the event kinds
// no module reads and fetches new events from the system. The hooks that
// follow it in the same frame (keyboard 4900, mouse 4800, window 4700) take
// their kinds out of the queue; touch (5500) takes the finger events at the
// start of the next frame's hooks. Main thread only.
#pragma once

#include "core/sysproc.h"

// Handler hook (priority 5000). Removes system-window, text input and
// editing, key-map change, joystick (axis, ball, hat, button, hot-plug,
// battery), game-controller, gesture, clipboard, drop, audio-device,
// sensor, render and user events, then pumps. Joystick and controller
// state is read by polling, so removing their events every frame keeps them
// from filling SDL's queue without losing anything. In a recorded run the
// events fetched are written down; in a replay they are ignored and the
// recorded ones of this frame are queued instead (input/replay.h).
void dump_new_events(void);

// Handler hook (priority 4600, after the window events of libwm). A quit
// request that no hook took (the program does not import the window-events
// module) ends the run with status 0 as the program's own end would, as
// closing the window of any desktop program does. A program that imports
// libwm sees the request in exit_status and decides.
void quit_unclaimed(void);

