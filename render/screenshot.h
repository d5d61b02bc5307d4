// Screenshots of the presented picture for the desktop front end's
// --screenshot option (run_options.screenshot).
//
// While the option is set, every frame's picture is copied just before it
// is presented; at exit the last copy is written as an 8-bit RGB PNG of
// the renderer's output size (what the window shows, letterbox included).
#pragma once

#include <cstdint>

struct SDL_Renderer;

// Copies the renderer's current picture when a screenshot or frame capture
// (run_options.capture_frames) was asked for. Call it right before presenting.
void screenshot_capture(SDL_Renderer *renderer);
// Writes the last captured picture to run_options.screenshot, once. Logs
// an error when nothing was presented or the file cannot be written.
void screenshot_write_pending(void);
// Writes ARGB8888 pixels (pitch in bytes) as an RGB PNG; true on success.
bool screenshot_write_png(const char *path, const uint32_t *pixels, int width, int height, int pitch);
// The last captured picture (ARGB8888, tightly packed), or null with 0 x 0
// when nothing was captured yet.
const uint32_t *screenshot_pixels(int *width, int *height);
// Test support: forget the captured picture and the written flag.
void screenshot_reset(void);
