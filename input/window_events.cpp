// libwm: quit and window events into the program's globals.
#include "input/window_events.h"

#include <SDL.h>

#include "core/fixup.h"
#include "render/video.h"

FixupRows wm_vars;

namespace {


void set_global(int row, int32_t value) {
    fixup_set_global<int32_t>(wm_vars[row], value);
}

// Which global a window event sets, and to what.
struct WindowEventRule {
    Uint8 event;
    int row;
    int32_t value;
};

constexpr WindowEventRule window_rules[] = {
    {SDL_WINDOWEVENT_SHOWN, WM_VAR_WINDOW_STATUS, 1},
    {SDL_WINDOWEVENT_RESTORED, WM_VAR_WINDOW_STATUS, 1},
    {SDL_WINDOWEVENT_HIDDEN, WM_VAR_WINDOW_STATUS, 0},
    {SDL_WINDOWEVENT_MINIMIZED, WM_VAR_WINDOW_STATUS, 0},
    {SDL_WINDOWEVENT_ENTER, WM_VAR_MOUSE_STATUS, 1},
    {SDL_WINDOWEVENT_LEAVE, WM_VAR_MOUSE_STATUS, 0},
    {SDL_WINDOWEVENT_FOCUS_GAINED, WM_VAR_FOCUS_STATUS, 1},
    {SDL_WINDOWEVENT_FOCUS_LOST, WM_VAR_FOCUS_STATUS, 0},
};

void window_event(Uint8 event) {
    if (event == SDL_WINDOWEVENT_RESTORED && scr_initialized) gr_set_mode(scr_width, scr_height);
    for (const WindowEventRule &r : window_rules)
        if (r.event == event) set_global(r.row, r.value);
}

}  // namespace

// Takes only the events queued when it starts: those that re-applying the
// mode adds wait for the next frame, so the loop always ends.
void wm_events(void) {
    set_global(WM_VAR_EXIT_STATUS, 0);
    int pending = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_WINDOWEVENT);
    SDL_Event e;
    for (; pending > 0 && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_WINDOWEVENT) == 1; pending--) {
        if (e.type == SDL_QUIT) set_global(WM_VAR_EXIT_STATUS, 1);
        else if (e.type == SDL_WINDOWEVENT) window_event(e.window.event);
    }
}
