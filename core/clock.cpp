// The engine clock (see clock.h).
#include "core/clock.h"

#include <SDL.h>

#include <ctime>

namespace {

// Routes time readings and sleeps through a replaceable set of three function pointers, initially
// backed by SDL and the C library.
uint64_t platform_ticks() { return SDL_GetTicks64(); }
int64_t platform_wall() { return (int64_t)time(nullptr); }
void platform_sleep(uint32_t ms) { SDL_Delay(ms); }

const ClockSource platform = {platform_ticks, platform_wall, platform_sleep};
ClockSource current = platform;

}  // namespace

uint64_t clock_ticks_ms(void) { return current.ticks(); }
int64_t clock_wall_seconds(void) { return current.wall(); }
void clock_sleep_ms(uint32_t ms) { current.sleep(ms); }

ClockSource clock_set_source(const ClockSource *source) {
    // Saved by value before the overwrite, so passing it back later restores the earlier source.
    ClockSource before = current;
    current = source ? *source : platform;
    return before;
}

const ClockSource &clock_platform(void) { return platform; }
