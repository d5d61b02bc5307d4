// The clock every engine part reads: milliseconds since start for frame
// pacing, GET_TIMER and the timers, wall-clock seconds for TIME, and the
// pacing sleep. A run reads no other clock, so a replay that installs its
// own source gives the program exactly the readings of the recorded run.
// Main thread only (the source is installed before the first frame).
#pragma once

#include <cstdint>

struct ClockSource {
    uint64_t (*ticks)(void);        // milliseconds since start
    int64_t (*wall)(void);          // seconds since 1970-01-01 UTC
    void (*sleep)(uint32_t ms);     // the pacing sleep
};

uint64_t clock_ticks_ms(void);
int64_t clock_wall_seconds(void);
void clock_sleep_ms(uint32_t ms);

// Installs `source` (null: the platform's clock). Answers the source in
// use before, so a recorder can read through to it.
ClockSource clock_set_source(const ClockSource *source);
// The platform's clock.
const ClockSource &clock_platform(void);
