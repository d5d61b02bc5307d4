// The screen lock (see screen_lock.h).
//
// The screen surface and the renderer belong to the video mode; without a
// surface (no mode yet) the screen graph is left alone, and without a
// renderer nothing is cleared or presented. The picture is handed to the
// screenshot layer right before it is presented.
#include "render/screen_lock.h"

#include <SDL.h>

#include "graphics/bitmap.h"
#include "graphics/grlib.h"
#include "graphics/screen_batch.h"
#include "graphics/texture.h"
#include "render/screenshot.h"
#include "render/video.h"

namespace {

bool locked = false;
bool fresh = false;   // the target was cleared by the lock and not drawn on since

SDL_Surface *screen_surface() { return screen; }

void clear_target() {
    SDL_Renderer *r = gr_texture_renderer();
    if (!r || !gr_texture_usable()) return;
    gr_batch_end();
    if (SDL_SetRenderDrawColor(r, 0, 0, 0, 255) != 0 || SDL_RenderClear(r) != 0)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Could not clear the screen (%s)\n", SDL_GetError());
}

// Rebuilds scrbitmap over the screen surface unless it already wraps it.
void make_screen_graph() {
    SDL_Surface *s = screen_surface();
    if (!s || !s->pixels) return;
    if (scrbitmap && (scrbitmap->info & GI_EXTERNAL_DATA) && scrbitmap->data == s->pixels &&
        (int)scrbitmap->width == s->w && (int)scrbitmap->height == s->h)
        return;
    bitmap_destroy(scrbitmap);
    scrbitmap = bitmap_new_ex(0, s->w, s->h, s->format->BitsPerPixel, s->pixels, s->pitch);
    if (!scrbitmap) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Could not make the screen graph\n");
        return;
    }
    bitmap_add_cpoint(scrbitmap, 0, 0);
}

}  // namespace

int gr_lock_screen() {
    if (locked) return 1;
    locked = true;
    make_screen_graph();
    clear_target();
    fresh = true;
    return 1;
}

void gr_screen_begin_pass() {
    if (!locked) gr_lock_screen();
    if (!fresh) {
        make_screen_graph();
        clear_target();
    }
    fresh = false;
}

void gr_unlock_screen() {
    SDL_Surface *s = screen_surface();
    if (!locked || !s || !s->pixels) return;
    locked = false;
    SDL_Renderer *r = gr_texture_renderer();
    if (!r || !gr_texture_usable()) return;
    gr_batch_end();
    if (SDL_RenderSetClipRect(r, nullptr) != 0)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Could not reset the clipping (%s)\n", SDL_GetError());
    screenshot_capture(r);
    SDL_RenderPresent(r);
}

bool gr_screen_locked() { return locked; }
