// The video mode (see video.h).
//
// gr_set_mode applies a mode in a fixed order: flags and scaling from the
// script and the environment, the window and the renderer (first call
// only), the logical size, the screen surface and format, the background
// and region 0. Every SDL failure is logged with SDL's error text; a
// failure before the screen surface leaves the previous surface, format and
// background in place.
#include "render/video.h"

#include <cstdlib>
#include <cstring>

#include "core/orvex.h"
#include "core/fixup.h"
#include "core/run_options.h"
#include "core/runtime_error.h"
#include "graphics/bitmap.h"
#include "graphics/clear.h"
#include "graphics/grlib.h"
#include "graphics/palette.h"
#include "graphics/pixel_format.h"
#include "graphics/region.h"
#include "graphics/screen_batch.h"
#include "graphics/texture.h"
#include "render/screenshot.h"

SDL_Window *window;
SDL_Renderer *renderer;
SDL_Surface *screen;
SDL_RendererInfo renderer_info;
int scr_width = 320, scr_height = 240;
int renderer_width = 320, renderer_height = 240;
int full_screen, grab_input, frameless, waitvsync;
int scale_resolution = -1, scale_resolution_aspectratio;
Graph *icon;
int scr_initialized;
FixupRows video_globals;

namespace {


char *caption_copy;   // the text apptitle points at once gr_set_caption ran
bool started_video;   // the initialiser started the video subsystem (and so stops it)

int script_int(int row, int fallback) { return fixup_global<int32_t>(video_globals[row], fallback); }

bool headless_driver() {
    const char *driver = SDL_GetCurrentVideoDriver();
    return driver && (!strcmp(driver, "offscreen") || !strcmp(driver, "dummy"));
}

// A hint the user set in the environment (SDL_RENDER_DRIVER ...) is theirs:
// it is kept, not overridden.
void set_hint(const char *name, const char *value) {
    if (SDL_getenv(name)) return;
    if (!SDL_SetHint(name, value))
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Could not set hint %s to %s", name, value);
}

int create_window(int width, int height) {
    int w, h;
    gr_video_window_size(scale_resolution, width, height, &w, &h);
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (frameless) flags |= SDL_WINDOW_BORDERLESS;
    if (full_screen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (grab_input) flags |= SDL_WINDOW_INPUT_GRABBED;
    window = SDL_CreateWindow(apptitle ? apptitle : "", SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window) return 0;
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Error creating window (%s)", SDL_GetError());
    return -1;
}

// Renderer choices: the SDL drivers tried in order.
struct RendererChoice {
    const char *name;
    const char *drivers[3];
};

constexpr RendererChoice RENDERER_CHOICES[] = {
    {"software", {"software"}},
    {"opengl", {"opengl"}},
    {"opengles2", {"opengles2"}},
    {"auto", {"opengl", "opengles2", "software"}},
};

// The chosen renderer: --renderer, else the ORVANE_RENDERER setting, else
// "software" without a screen (exact pictures) and "auto" with one.
const RendererChoice *renderer_choice() {
    const char *name = run_options.renderer ? run_options.renderer : getenv("ORVANE_RENDERER");
    if (name && *name) {
        for (const RendererChoice &c : RENDERER_CHOICES)
            if (!strcmp(c.name, name)) return &c;
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Unknown renderer %s: using the default", name);
    }
    return &RENDERER_CHOICES[headless_driver() ? 0 : 3];
}

bool try_renderer(const char *driver, Uint32 flags) {
    // The environment's SDL_HINT_RENDER_DRIVER still names the driver.
    if (const char *env = getenv("SDL_HINT_RENDER_DRIVER")) driver = env;
    bool soft = !strcmp(driver, "software");
    set_hint(SDL_HINT_RENDER_DRIVER, driver);
    set_hint(SDL_HINT_FRAMEBUFFER_ACCELERATION, soft ? "0" : "1");
    flags |= soft ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    renderer = SDL_CreateRenderer(window, -1, flags);
    return renderer != nullptr;
}

// The renderer of the chosen kind (the first of its drivers that works).
// Batching stays on although a driver is named.
int create_renderer() {
    set_hint(SDL_HINT_RENDER_BATCHING, "1");
    Uint32 flags = waitvsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    for (const char *driver : renderer_choice()->drivers)
        if (driver && try_renderer(driver, flags)) return 0;
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Error creating renderer (%s)", SDL_GetError());
    SDL_DestroyWindow(window);
    window = nullptr;
    return -1;
}

// Renderer description and output size; the texture layer learns the
// renderer and its maximum texture size.
int read_renderer() {
    if (SDL_GetRendererInfo(renderer, &renderer_info) != 0 ||
        SDL_GetRendererOutputSize(renderer, &renderer_width, &renderer_height) != 0) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Error reading the renderer (%s)", SDL_GetError());
        return -1;
    }
    gr_texture_set_renderer(renderer, renderer_info.max_texture_width, renderer_info.max_texture_height);
    // Accelerated renderers draw textured quads as they draw copies, so
    // sprites are gathered into geometry batches there.
    gr_batch_set_geometry(!(renderer_info.flags & SDL_RENDERER_SOFTWARE) && strcmp(renderer_info.name, "software"));
    return 0;
}

void clear_and_present() {
    gr_batch_end();
    if (SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255) != 0 || SDL_RenderClear(renderer) != 0)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Error clearing the renderer (%s)", SDL_GetError());
    SDL_RenderPresent(renderer);
}

// A logical size only when the mode differs from the output; an equal mode
// drops a logical size left by an earlier mode.
void set_logical_size(int width, int height) {
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(renderer, &lw, &lh);
    bool differs = width != renderer_width || height != renderer_height;
    if (!differs && !lw && !lh) return;
    gr_batch_end();
    if (SDL_RenderSetLogicalSize(renderer, differs ? width : 0, differs ? height : 0) != 0)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Error setting the logical size (%s)", SDL_GetError());
}

// The screen format is replaced; the system palette moves to the new one.
void replace_screen_format() {
    PixelFormat *old = sys_pixel_format;
    PixelFormat *f = bitmap_create_format(32);
    if (!f) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Out of memory for the screen format");
        return;
    }
    f->palette = old ? old->palette : nullptr;
    sys_pixel_format = f;
    if (old) bitmap_destroy_format(old);
    if (f->palette) pal_refresh(f->palette);
}

void replace_background(int width, int height) {
    if (background && scr_width == width && scr_height == height && background->format->depth == 32)
        return;
    bitmap_destroy(background);
    background = bitmap_new(0, width, height, 32);
    if (!background) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Out of memory for the background");
        return;
    }
    gr_clear(background);
    bitmap_set_cpoint(background, 0, 0, 0);
}

void read_scaling() {
    scale_resolution = script_int(VG_SCALE_RESOLUTION, -1);
    scale_resolution_aspectratio = script_int(VG_SCALE_ASPECT, 0);
    gr_env_int("SCALE_RESOLUTION", &scale_resolution);
    gr_env_int("SCALE_RESOLUTION_ASPECTRATIO", &scale_resolution_aspectratio);
}

// Steps up to a working renderer; -1 when the window or renderer fails.
int open_output(int width, int height) {
    if (!window && create_window(width, height) != 0) return -1;
    SDL_SetWindowGrab(window, grab_input ? SDL_TRUE : SDL_FALSE);
    if (!renderer) {
        if (create_renderer() != 0) return -1;
        if (read_renderer() != 0) return -1;
        clear_and_present();
    } else if (read_renderer() != 0) {
        return -1;
    }
    return 0;
}

}  // namespace

VideoModeFlags gr_video_mode_flags(int graph_mode, int script_full_screen) {
    VideoModeFlags f;
    f.full_screen = (graph_mode & GRAPH_MODE_FULLSCREEN) || script_full_screen ? 1 : 0;
    f.grab_input = graph_mode & GRAPH_MODE_MODAL ? 1 : 0;
    f.frameless = graph_mode & GRAPH_MODE_FRAMELESS ? 1 : 0;
    f.waitvsync = graph_mode & GRAPH_MODE_WAITVSYNC ? 1 : 0;
    return f;
}

const char *gr_scale_quality_hint(int8_t script_quality, const char *env) {
    static const char *const names[] = {"nearest", "linear", "best"};
    if (env && env[0] >= '0' && env[0] <= '2' && env[1] == '\0') return names[env[0] - '0'];
    return script_quality > 1 ? names[2] : script_quality == 1 ? names[1] : names[0];
}

void gr_video_window_size(int scale_res, int width, int height, int *out_w, int *out_h) {
    *out_w = width;
    *out_h = height;
    if (scale_res <= 0 || scale_res / 10000 <= 0 || scale_res % 10000 <= 0) return;
    *out_w = scale_res / 10000;
    *out_h = scale_res % 10000;
}

bool gr_env_int(const char *name, int *out) {
    const char *v = getenv(name);
    if (!v) return false;
    *out = atoi(v);
    return true;
}

void libvideo_set_graph_mode(int32_t mode) { fixup_set_global<int32_t>(video_globals[VG_GRAPH_MODE], mode); }

int gr_set_mode(int width, int height) {
    VideoModeFlags mf = gr_video_mode_flags(script_int(VG_GRAPH_MODE, 0), script_int(VG_FULL_SCREEN, 0));
    full_screen = mf.full_screen;
    grab_input = mf.grab_input;
    frameless = mf.frameless;
    waitvsync = mf.waitvsync;
    read_scaling();
    const int8_t q = fixup_global<int8_t>(video_globals[VG_SCALE_QUALITY], 1);
    const char *quality = gr_scale_quality_hint(q, getenv("SCALE_QUALITY"));

    bitmap_destroy(scrbitmap);
    scrbitmap = nullptr;
    if (open_output(width, height) != 0) return -1;
    set_hint(SDL_HINT_RENDER_SCALE_QUALITY, quality);
    if (width <= 0 || height <= 0) {
        int ww, wh;
        SDL_GetWindowSize(window, &ww, &wh);
        if (width <= 0) width = ww;
        if (height <= 0) height = wh;
    }
    set_logical_size(width, height);

    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Error creating the screen surface (%s)", SDL_GetError());
        return -1;
    }
    SDL_FreeSurface(screen);
    screen = s;
    replace_screen_format();

    scr_initialized = 1;
    if (SDL_ShowCursor(SDL_DISABLE) < 0)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Error hiding the mouse cursor (%s)", SDL_GetError());
    pal_refresh(nullptr);
    palette_changed = 1;

    replace_background(width, height);
    scr_width = width;
    scr_height = height;
    regions[0] = Region{0, 0, width - 1, height - 1};
    gr_set_icon(icon);
    if (background) background->modified = GRAPH_CHANGED;
    return 0;
}

void gr_set_caption(const char *title) {
    if (!title) return;
    char *copy = strdup(title);
    if (!copy) return;
    apptitle = copy;
    free(caption_copy);
    caption_copy = copy;
    if (window) SDL_SetWindowTitle(window, apptitle);
}

// One pixel of the icon as ARGB8888 (value 0 transparent in every depth).
static uint32_t icon_pixel(const Graph *g, uint32_t x, uint32_t y) {
    const uint8_t *row = (const uint8_t *)g->data + (size_t)y * g->pitch;
    switch (g->format->depth) {
    case 8: {
        uint8_t i = row[x];
        const uint8_t *rgb = gr_system_rgb() + i * 3;
        return i ? 0xff000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2] : 0;
    }
    case 16: {
        uint16_t p = ((const uint16_t *)row)[x];
        if (!p) return 0;
        uint32_t r = (p >> 11) & 31, gr = (p >> 5) & 63, b = p & 31;
        return 0xff000000u | (r << 3 | r >> 2) << 16 | (gr << 2 | gr >> 4) << 8 | (b << 3 | b >> 2);
    }
    case 32: return ((const uint32_t *)row)[x];
    default: return 0;
    }
}

int gr_set_icon(Graph *graph) {
    icon = graph;
    if (!graph || !window || !graph->data) return 1;
    static uint32_t pixels[32 * 32];
    for (uint32_t y = 0; y < 32; y++)
        for (uint32_t x = 0; x < 32; x++)
            pixels[y * 32 + x] = x < graph->width && y < graph->height ? icon_pixel(graph, x, y) : 0;
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, 32, 32, 32, 32 * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Error creating the icon (%s)", SDL_GetError());
        return 1;
    }
    SDL_SetWindowIcon(window, s);
    SDL_FreeSurface(s);
    return 1;
}

void gr_video_init(void) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        started_video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!started_video)
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Error starting the video subsystem (%s)", SDL_GetError());
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) && headless_driver() && !SDL_getenv("SDL_VIDEODRIVER")) {
        // SDL fell back to drawing into memory: the game would run unseen.
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "No display to open a window on (is DISPLAY or WAYLAND_DISPLAY set?); "
                     "run with --headless to play without a screen");
        runtime_fail();
    }
    SDL_DisableScreenSaver();
    apptitle = appname;
    gr_env_int("VIDEO_WIDTH", &scr_width);
    gr_env_int("VIDEO_HEIGHT", &scr_height);
    int fs = 0;
    if (gr_env_int("VIDEO_FULLSCREEN", &fs) && fs)
        libvideo_set_graph_mode(script_int(VG_GRAPH_MODE, 0) | GRAPH_MODE_FULLSCREEN);
}

// The last presented frame is written first, while the renderer exists.
void gr_video_shutdown(void) {
    screenshot_write_pending();
    bitmap_destroy(scrbitmap);
    scrbitmap = nullptr;
    gr_texture_set_renderer(nullptr, 0, 0);
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    SDL_FreeSurface(screen);
    screen = nullptr;
    scr_initialized = 0;
    if (started_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    started_video = false;
}
