// The frame (see frame.h): pacing, counters, fade and the two hooks.
//
// Pacing and the fade are plain state machines over a clock that tests can
// replace; only gr_draw_frame and the overlay touch the renderer (the
// screen lock and the render pass belong to the render layer).
#include "render/frame.h"

#include <SDL.h>

#include <cstring>

#include "core/clock.h"
#include "core/fixup.h"
#include "graphics/alpha_tables.h"
#include "graphics/bitmap.h"
#include "graphics/grlib.h"
#include "graphics/palette.h"
#include "graphics/screen_batch.h"
#include "graphics/texture.h"
#include "render/render_pass.h"
#include "render/screen_lock.h"
#include "render/screenshot.h"
#include "render/video.h"

// Holds the frame rate, draws the picture and fades the screen. gr_wait_frame() comes first in a
// frame: pace() sleeps or raises jump, and gr_draw_frame() then draws nothing unless jump is 0.
// The fade advances inside gr_draw_frame(), so a skipped picture does not move it. Measured values
// and the fading flag are copied to the script globals by the publish functions.
int fps_value = 25;
int max_jump = 2;
float frame_ms = 40.0f;
int frame_count;
int jump;

FixupRows render_globals;

namespace {


struct Pacing {
    uint64_t fps_init, fps_count;            // one-second measuring window
    uint64_t fps_init_sync, fps_count_sync;  // pacing window; fps_init_sync 0: not started
    float ticks_per_frame, fps_partial;
    uint64_t last_entry_ticks;   // clock on entering the previous wait
};

Pacing pacing;
FrameStats stats;
const FadeState fade_start = {{255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 64, 0, 0, 0};
FadeState fade = fade_start;
bool started_timer;   // the initialiser started the timer subsystem (and so stops it)

uint64_t (*clock_ticks)(void) = clock_ticks_ms;
void (*clock_delay)(uint32_t) = clock_sleep_ms;

void set_render_global(int row, int32_t value) {
    fixup_set_global<int32_t>(render_globals[row], value);
}

void publish_fading() { set_render_global(RG_FADING, fade.on); }

void publish_stats() {
    set_render_global(RG_FPS, stats.fps);
    set_render_global(RG_SPEED_GAUGE, stats.speed_gauge);
    fixup_set_global<float>(render_globals[RG_FRAME_TIME], stats.frame_time);
}

void sdl_check(int result, const char *what) {
    if (result != 0) SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s failed (%s)", what, SDL_GetError());
}

// Forgets any lead or delay, so the average is measured anew from now. The one-second count runs
// on undisturbed.
void restart_window(uint64_t now) {
    pacing.fps_init_sync = now;
    pacing.fps_count_sync = 0;
    jump = 0;
}

void measure_window(uint64_t now) {
    float elapsed = (float)(now - pacing.fps_init_sync);
    pacing.ticks_per_frame = elapsed / (float)pacing.fps_count_sync;
    pacing.fps_partial = 1000.0f / pacing.ticks_per_frame;
}

// Keeps the measured rate at fps_value: sleeps when the frames come too
// fast, skips up to max_jump pictures when they come too slow. Answers the
// clock reading after any sleep.
uint64_t pace(uint64_t now) {
    pacing.fps_count_sync++;
    measure_window(now);
    if (pacing.fps_partial == (float)fps_value) {
        restart_window(now);
    } else if (pacing.fps_partial > (float)fps_value) {
        float elapsed = (float)(now - pacing.fps_init_sync);
        // The time the frames should have taken less the time they took: at 25 fps, 3 frames in
        // 100 ms give 3 * 40 - 100, so a sleep of 20 ms brings the average back to 25.
        int delay = (int)((float)pacing.fps_count_sync * frame_ms - elapsed);
        if (delay > 0) {
            clock_delay((uint32_t)delay);
            // The sleep may last longer than asked, so the clock is read again.
            now = clock_ticks();
            measure_window(now);
        }
        jump = 0;
    } else if (jump < max_jump) {
        jump++;
    } else {
        // With max_jump 2, two skipped pictures lead here: the remaining delay is dropped and this
        // frame's picture is drawn.
        restart_window(now);
    }
    return now;
}

void count_second(uint64_t now) {
    if (now - pacing.fps_init < 1000) return;
    // 20 counted frames at fps_value 25 give 80.
    stats.speed_gauge = fps_value ? (int)((float)pacing.fps_count * 100.0f / (float)fps_value) : 100;
    stats.fps = (int)pacing.fps_count;
    pacing.fps_init = now;
    pacing.fps_count = 0;
}

void end_fade() {
    fade.on = 0;
}

}  // namespace

void gr_set_fps(int fps, int max_skip) {
    if (fps == fps_value && max_skip == max_jump) return;
    fps_value = fps;
    max_jump = max_skip;
    frame_ms = fps ? 1000.0f / (float)fps : 0.0f;
    pacing.fps_init = pacing.fps_init_sync = 0;
    pacing.fps_count = pacing.fps_count_sync = 0;
    jump = 0;
}

void gr_wait_frame(void) {
    const uint64_t entry = clock_ticks();
    uint64_t now = entry;
    frame_count++;
    if (!pacing.fps_init_sync) {
        // A zero reading would look like "not started": start at 1 at least.
        pacing.fps_init = pacing.fps_init_sync = now ? now : 1;
        pacing.fps_count = pacing.fps_count_sync = 0;
        jump = 0;
    } else {
        // The whole period since the previous frame, sleep included.
        stats.frame_time = (float)(now - pacing.last_entry_ticks) * 0.001f;
        pacing.fps_count++;
        if (fps_value) now = pace(now);
        count_second(now);
    }
    // Stores the time of entry, not the time after the sleep: entries at 1000 and 1040 give a
    // frame_time of 0.04 however long pace() slept between them.
    pacing.last_entry_ticks = entry;
    publish_stats();
}

const FrameStats &gr_frame_stats() { return stats; }
const FadeState &gr_fade_state() { return fade; }

void gr_fade_init(int r, int g, int b, int a, int speed) {
    if (r == fade.pos[0] && g == fade.pos[1] && b == fade.pos[2]) {
        end_fade();
    } else {
        fade.inc = speed;
        // The new fade starts from the alpha reached so far, so replacing a running fade causes no
        // jump in alpha.
        memcpy(fade.from, fade.pos, 4);
        fade.to[0] = (uint8_t)r;
        fade.to[1] = (uint8_t)g;
        fade.to[2] = (uint8_t)b;
        fade.to[3] = (uint8_t)a;
        fade.step = 0;
        fade.on = 1;
    }
    publish_fading();
}

bool gr_fade_advance(uint8_t rgba[4]) {
    if (fade.on) {
        fade.set = 1;
        int64_t step = (int64_t)fade.step + fade.inc;   // any speed a program gives
        fade.step = step < 0 ? 0 : step > 64 ? 64 : (int)step;
        if (step < 0 || step >= 64) end_fade();
        double from = fade.from[3], to = fade.to[3];
        // Interpolates and cuts the fraction: from 0 to 255 at step 32 gives 127.5, stored as 127.
        fade.pos[3] = (uint8_t)(int)(from + fade.step * (1.0 / 64.0) * (to - from));
        // Ends early when alpha has arrived and the next step would leave 0..64; the unsigned cast
        // also catches negative sums. From alpha 10 to 0 at speed 5, step 60 gives 0.625, stored
        // as 0, and 65 would follow.
        if ((uint32_t)((int64_t)fade.step + fade.inc) > 64u && fade.pos[3] == fade.to[3]) {
            fade.step = 64;
            end_fade();
        }
    }
    publish_fading();
    if (!fade.set) return false;
    // A fade that ended at alpha 0 is reported this one last time; at other alphas set stays 1 and
    // the overlay is held.
    if (!fade.on && fade.pos[3] == 0) fade.set = 0;
    rgba[0] = fade.to[0];
    rgba[1] = fade.to[1];
    rgba[2] = fade.to[2];
    rgba[3] = fade.pos[3];
    return true;
}

void gr_fade_step(void) {
    uint8_t c[4];
    // gr_fade_advance() stands first, so the fade moves on even without a renderer.
    if (!gr_fade_advance(c) || !renderer) return;
    gr_batch_end();
    sdl_check(SDL_RenderSetClipRect(renderer, nullptr), "SDL_RenderSetClipRect");
    // Without blending the fill would replace the picture instead of tinting it.
    sdl_check(SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND), "SDL_SetRenderDrawBlendMode");
    sdl_check(SDL_SetRenderDrawColor(renderer, c[0], c[1], c[2], c[3]), "SDL_SetRenderDrawColor");
    sdl_check(SDL_RenderFillRect(renderer, nullptr), "SDL_RenderFillRect");
}

void gr_draw_frame(void) {
    if (!scr_initialized || jump) return;
    if (palette_changed) gr_refresh_palette();
    if (!trans_table_updated) gr_make_trans_table();
    gr_lock_screen();
    gr_render_pass();
    // on covers the first step, before set is raised; set covers the overlay held after the fade
    // has ended.
    if (fade.on || fade.set) {
        gr_fade_step();
        if (background) background->modified = GRAPH_CHANGED;
    }
    gr_unlock_screen();
    gr_texture_flush();
}

void gr_frame_init(void) {
    // Leaves started_timer alone, so a repeated call keeps the duty to stop a subsystem started
    // here.
    if (SDL_WasInit(SDL_INIT_TIMER)) return;
    started_timer = SDL_InitSubSystem(SDL_INIT_TIMER) == 0;
    if (!started_timer)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Error starting the timer subsystem (%s)", SDL_GetError());
}

void gr_frame_shutdown(void) {
    screenshot_write_pending();
    if (started_timer) SDL_QuitSubSystem(SDL_INIT_TIMER);
    started_timer = false;
}

// pace() measures again after the delay, so a replacement delay has to advance the replacement
// clock for the average to come down.
void gr_frame_set_clock(uint64_t (*ticks)(void), void (*delay)(uint32_t ms)) {
    clock_ticks = ticks ? ticks : clock_ticks_ms;
    clock_delay = delay ? delay : clock_sleep_ms;
}

// The clock functions stay as set; gr_frame_set_clock() with two nulls restores them.
void gr_frame_reset(void) {
    fps_value = 25;
    max_jump = 2;
    frame_ms = 40.0f;
    frame_count = 0;
    jump = 0;
    pacing = Pacing();
    stats = FrameStats();
    fade = fade_start;
}
