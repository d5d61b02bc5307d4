// The frame: pacing to the requested rate with picture skipping, the fps
// counters, the screen fade, and the two handler hooks of librender.
//
// A frame is: instances run, gr_wait_frame (priority 9500) paces and
// measures, gr_draw_frame (9000) draws and presents, then the input hooks
// run. Pacing measures the average rate since the start of a pacing
// window and sleeps only as much as brings that average back to the
// target; a program slower than the target skips pictures, at most
// max_jump in a row, and then the window restarts. fps 0 means no pacing.
//
// The fade is an overlay of one colour over the whole picture whose alpha
// moves towards a target in steps of 1/64; once faded out the overlay stays
// until a fade brings its alpha back to 0. Main thread only.
#pragma once

#include "core/fixup.h"

#include <cstdint>

#include "core/sysproc.h"

extern int fps_value;      // requested frames per second, 0: no pacing (25 at start)
extern int max_jump;       // most pictures skipped in a row (2 at start)
extern float frame_ms;     // 1000 / fps_value, 0 for no pacing
extern int frame_count;    // frames since start
extern int jump;           // pictures skipped in a row; the picture is drawn while 0

// Stores a new rate and skip limit; an unchanged pair does nothing,
// otherwise measuring and pacing restart at the next wait.
void gr_set_fps(int fps, int max_skip);
// Handler hooks.
void gr_wait_frame(void);
void gr_draw_frame(void);

// What the counters last measured (also written to the script globals
// fps, speed_gauge and frame_time when they are bound).
struct FrameStats {
    int fps;           // frames counted in the last whole second
    int speed_gauge;   // that count in percent of fps_value (100 without pacing)
    float frame_time;  // seconds between the two last frames
};
const FrameStats &gr_frame_stats();

// Fade state: colours are red, green, blue, alpha bytes.
struct FadeState {
    uint8_t pos[4];    // the overlay now; only its alpha moves (255, 255, 255, 0 at start)
    uint8_t from[4];   // the overlay when the fade began
    uint8_t to[4];     // the target colour and alpha
    int step;          // progress 0..64
    int inc;           // progress per frame (the speed)
    int on;            // a fade is progressing
    int set;           // the overlay is drawn
};
const FadeState &gr_fade_state();
// Starts a fade towards (r, g, b, a) at `speed` 64ths per frame. A colour
// equal to the overlay's current colour stops any running fade instead.
void gr_fade_init(int r, int g, int b, int a, int speed);
// Advances the fade by one frame; true when the overlay is to be drawn this
// frame, with its colour and alpha in rgba.
bool gr_fade_advance(uint8_t rgba[4]);
// Advances the fade and draws the overlay over the whole picture.
void gr_fade_step(void);

// The program globals the frame publishes into, in this row order (bound by
// librender's binding; alpha_steps is bound for libgrbase's tables).
enum RenderGlobal {
    RG_FPS, RG_SPEED_GAUGE, RG_FRAME_TIME, RG_RESTORE_TYPE, RG_DUMP_TYPE, RG_FADING, RG_ALPHA_STEPS,
    RG_COUNT,
};
extern FixupRows render_globals;

// Starts SDL's timer subsystem unless it runs; gr_frame_shutdown writes a
// pending screenshot and stops the timer subsystem when gr_frame_init
// started it.
void gr_frame_init(void);
void gr_frame_shutdown(void);

// Test support: the clock pacing reads and sleeps on (none: the engine
// clock of core/clock.h), and
// back to the state at start (rate, counters and fade).
void gr_frame_set_clock(uint64_t (*ticks)(void), void (*delay)(uint32_t ms));
void gr_frame_reset(void);
