// Touch points of mod_multi: up to MULTI_MAX_POINTERS fingers tracked from
// SDL's finger events, their positions mapped from window coordinates to
// screen coordinates through the letterbox of the scaled screen. Main
// thread only.
#pragma once

#include <cstdint>

#include <SDL.h>

#include "core/sysproc.h"

constexpr int MULTI_MAX_POINTERS = 10;

struct TouchPointer {
    int32_t active;     // 1 while the finger is down
    int32_t x, y;       // screen position (kept when the finger lifts)
    int32_t pressure;   // 0..255
    int64_t finger;     // SDL finger id owning the record
};

extern TouchPointer pointers[MULTI_MAX_POINTERS];
extern int32_t numpointers;   // fingers on the touch device, as SDL reports

// How a W x H window shows an sw x sh screen: centred, scaled by the
// window's shorter side; max_x / max_y are the largest screen coordinates.
struct TouchLetterbox {
    double scale, inv;
    int offset_x, offset_y;
    int max_x, max_y;
    int window_w, window_h;
};
// False for sizes below 1 (nothing can be mapped).
bool touch_letterbox(int window_w, int window_h, int screen_w, int screen_h, TouchLetterbox *out);
// Screen position of a finger at fractions (fx, fy) of the window.
void touch_map(const TouchLetterbox &box, float fx, float fy, int32_t *x, int32_t *y);

// The record of finger f: the first active record it owns, else the first
// inactive record, else -1.
int get_sdlfinger_index(SDL_FingerID finger);

// Takes every finger event out of SDL's queue and updates the records
// through the letterbox.
void touch_take_events(const TouchLetterbox &box);

// Handler hook (priority 5500). Without a video mode it logs an error and
// leaves the finger events queued.
void parse_input_events(void);

// Asks SDL not to report touches as mouse events as well.
void touch_init(void);

// Test support: all records inactive and zeroed, numpointers 0.
void touch_reset(void);
