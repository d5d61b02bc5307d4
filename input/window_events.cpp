// libwm: quit and window events into the program's globals.
#include "input/window_events.h"

#include <SDL.h>

#include "core/fixup.h"
#include "render/video.h"

extern DlVarFixup libwm_globals_fixup[];

HandlerHook libwm_handler_hooks[] = {
    {4700, wm_events},
    {0, nullptr},
};

namespace {

// libwm_globals_fixup rows.
enum { G_EXIT_STATUS, G_WINDOW_STATUS, G_FOCUS_STATUS, G_MOUSE_STATUS };

void set_global(int row, int32_t value) {
    fixup_set_global<int32_t>(libwm_globals_fixup[row], value);
}

// Which global a window event sets, and to what.
struct WindowEventRule {
    Uint8 event;
    int row;
    int32_t value;
};

constexpr WindowEventRule window_rules[] = {
    {SDL_WINDOWEVENT_SHOWN, G_WINDOW_STATUS, 1},
    {SDL_WINDOWEVENT_RESTORED, G_WINDOW_STATUS, 1},
    {SDL_WINDOWEVENT_HIDDEN, G_WINDOW_STATUS, 0},
    {SDL_WINDOWEVENT_MINIMIZED, G_WINDOW_STATUS, 0},
    {SDL_WINDOWEVENT_ENTER, G_MOUSE_STATUS, 1},
    {SDL_WINDOWEVENT_LEAVE, G_MOUSE_STATUS, 0},
    {SDL_WINDOWEVENT_FOCUS_GAINED, G_FOCUS_STATUS, 1},
    {SDL_WINDOWEVENT_FOCUS_LOST, G_FOCUS_STATUS, 0},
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
    set_global(G_EXIT_STATUS, 0);
    int pending = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_WINDOWEVENT);
    SDL_Event e;
    for (; pending > 0 && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_WINDOWEVENT) == 1; pending--) {
        if (e.type == SDL_QUIT) set_global(G_EXIT_STATUS, 1);
        else if (e.type == SDL_WINDOWEVENT) window_event(e.window.event);
    }
}
