// libsdlhandler: the per-frame event pump.
#include "input/event_pump.h"

#include <SDL.h>

#include "core/instance.h"
#include "input/replay.h"

namespace {

// Inclusive ranges of event kinds that no module takes from the queue.
struct EventRange {
    Uint32 first, last;
};

constexpr EventRange dropped_events[] = {
    {SDL_SYSWMEVENT, SDL_SYSWMEVENT},
    {SDL_TEXTEDITING, SDL_TEXTEDITING_EXT},       // text input, key-map changes
    {SDL_JOYAXISMOTION, SDL_FINGERDOWN - 1},      // joystick and game controller
    {SDL_DOLLARGESTURE, SDL_LASTEVENT},           // gestures, clipboard, drop ... user
};

}  // namespace

void dump_new_events(void) {
    for (const EventRange &r : dropped_events) SDL_FlushEvents(r.first, r.last);
    replay_pump_begin();
    SDL_PumpEvents();
    replay_pump_end();
}

void quit_unclaimed(void) {
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) <= 0) return;
    SDL_FlushEvent(SDL_QUIT);
    if (!must_exit) {
        exit_value = 0;
        must_exit = 1;
    }
}
