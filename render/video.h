// The video mode: the window, the renderer and the screen description the
// rest of the engine draws against.
//
// The window and the renderer are made by the first successful
// gr_set_mode and live until libvideo's finaliser. Every mode after that
// keeps them and only changes the logical size, the screen surface, the
// background graph, region 0 and the input grab. The screen is always
// 32-bit ARGB8888 whatever depth the program asks for.
//
// Under SDL's offscreen or dummy video driver (the headless run) the
// renderer is SDL's software renderer, so every frame is pixel-exact.
// Main thread only.
#pragma once

#include "core/fixup.h"

#include <cstdint>

#include <SDL.h>

struct Graph;

extern SDL_Window *window;
extern SDL_Renderer *renderer;
extern SDL_Surface *screen;          // ARGB8888, logical size; backs the screen graph
extern SDL_RendererInfo renderer_info;
extern int scr_width, scr_height;            // logical screen size (320 x 240 at start)
extern int renderer_width, renderer_height;  // renderer output in real pixels
extern int full_screen, grab_input, frameless, waitvsync;   // flags last applied, 0 or 1
extern int scale_resolution, scale_resolution_aspectratio;  // as at the last mode
extern Graph *icon;                  // window icon graph, or none
extern int scr_initialized;          // a mode has been applied; frames draw from now on

// graph_mode bits read by the mode (depth values 8, 16, 32 are ignored).
constexpr int GRAPH_MODE_FULLSCREEN = 512;
constexpr int GRAPH_MODE_MODAL = 4096;
constexpr int GRAPH_MODE_FRAMELESS = 8192;
constexpr int GRAPH_MODE_WAITVSYNC = 16384;

// Applies a video mode of width x height (0 takes the window's size).
// 0 on success; -1 when the window, the renderer or the screen surface
// cannot be made (logged at error priority; a failed renderer also
// destroys the new window so that the next call starts afresh).
int gr_set_mode(int width, int height);
// Sets the window title; the text is copied. None is ignored.
void gr_set_caption(const char *title);
// Stores the icon graph and, with a window, gives the window a 32 x 32
// icon from the graph's top-left pixels (a smaller graph leaves the rest
// transparent; pixel value 0 is transparent). None clears `icon` only.
// Always 1.
int gr_set_icon(Graph *graph);

// The pieces of a mode that depend only on its inputs.
struct VideoModeFlags {
    int full_screen, grab_input, frameless, waitvsync;
};
VideoModeFlags gr_video_mode_flags(int graph_mode, int script_full_screen);
// "best" above 1, "linear" for 1, else "nearest", from the script's signed
// byte; an `env` of exactly "0", "1" or "2" overrides it (none: no override).
const char *gr_scale_quality_hint(int8_t script_quality, const char *env);
// Window size for a mode: width x height, or scale_resolution read as
// WWWWHHHH (12800720 is 1280 x 720) when it gives a positive size.
void gr_video_window_size(int scale_res, int width, int height, int *out_w, int *out_h);
// Integer value of an environment variable; false when it is not set.
bool gr_env_int(const char *name, int *out);

// Sets the program's graph_mode global (nothing while it is unbound).
void libvideo_set_graph_mode(int32_t mode);

// The program globals the video mode reads, in this row order (bound by
// libvideo's binding).
enum VideoGlobal { VG_GRAPH_MODE, VG_FULL_SCREEN, VG_SCALE_RESOLUTION, VG_SCALE_ASPECT, VG_SCALE_QUALITY, VG_COUNT };
extern FixupRows video_globals;

// The video layer's start and end. gr_video_init starts SDL's video subsystem
// unless it runs, disables the screen saver, takes the window title from
// the application name and reads VIDEO_WIDTH, VIDEO_HEIGHT and
// VIDEO_FULLSCREEN (bit 512 of graph_mode). The finaliser writes a pending
// screenshot, destroys the renderer and the window, and stops the video
// subsystem when the initialiser started it.
void gr_video_init(void);
void gr_video_shutdown(void);
