// mod_timers: the self-counting `timer` global.
//
// Each timer remembers the value it was given at the last update and the
// clock reading (ms) at which it was zero. Arithmetic is 64-bit on a 64-bit
// clock, so neither a large value written by the program nor a long run
// overflows; the word stored is the count of hundredths, truncated.
#include "modules/mod_timers/mod_timers.h"


#include "core/clock.h"
#include "core/fixup.h"

namespace {

struct TimerState {
    bool updated = false;   // false until the first update
    int32_t last_value = 0; // the value stored by the last update
    int64_t zero_ms = 0;    // clock reading at which the timer was 0
};

TimerState timers[MODTIMERS_COUNT];

}  // namespace

DlVarFixup mod_timers_globals_fixup[] = {
    {"timer", 0, -1, -1},
    {nullptr, 0, 0, 0},
};

HandlerHook mod_timers_handler_hooks[] = {
    {100, modtimers_advance_timers},
    {0, nullptr},
};

void modtimers_update(void *words, int count, uint64_t now_ms) {
    if (count > MODTIMERS_COUNT) count = MODTIMERS_COUNT;
    int64_t now = (int64_t)now_ms;
    uint8_t *timer = static_cast<uint8_t *>(words);
    for (int i = 0; i < count; i++) {
        TimerState &t = timers[i];
        const int32_t value = mem_load<int32_t>(timer + 4 * i);
        if (!t.updated || value != t.last_value) t.zero_ms = now - (int64_t)value * 10;
        t.last_value = (int32_t)((now - t.zero_ms) / 10);
        mem_store<int32_t>(timer + 4 * i, t.last_value);
        t.updated = true;
    }
}

void modtimers_advance_timers(void) {
    const DlVarFixup &f = mod_timers_globals_fixup[0];
    if (f.size != 4 || f.elements <= 0) return;
    int count = f.elements < MODTIMERS_COUNT ? f.elements : MODTIMERS_COUNT;
    if (uint8_t *timer = fixup_global_bytes(f, (uint32_t)count * 4)) modtimers_update(timer, count, clock_ticks_ms());
}

void modtimers_reset(void) {
    for (TimerState &t : timers) t = TimerState();
}
