// mod_timers: the program's global array `timer` (timers 0 to 9), which
// counts up by itself in hundredths of a second. A program may write any
// value into a timer; it counts on from that value.
#pragma once

#include <cstdint>

#include "core/sysproc.h"

constexpr int MODTIMERS_COUNT = 10;

// Updates `count` (at most 10) timer words for the clock reading `now_ms`:
// a timer whose value changed since the last update (written by the program,
// or never updated) restarts from its value; then every timer is set to the
// hundredths of a second since its zero point. The words may sit at any
// alignment.
void modtimers_update(void *timer, int count, uint64_t now_ms);

// Handler hook (priority 100): updates the bound `timer` global with
// SDL's millisecond clock. Does nothing while `timer` is unbound.
void modtimers_advance_timers(void);

// Test support: forget every timer's zero point and last value.
void modtimers_reset(void);

extern DlVarFixup mod_timers_globals_fixup[];
extern HandlerHook mod_timers_handler_hooks[];
