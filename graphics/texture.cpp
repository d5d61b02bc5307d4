/*
 * Gives graphs their renderer textures and fills them from the pixels in memory.
 * bitmap_texture_ready ties the steps together: it destroys textures queued by other threads,
 * makes new ones when the graph has none or has those of an earlier renderer, and uploads again
 * when the graph is marked stale. A graph beyond the size limits is split into tiles, the first in
 * the graph itself and the rest in its pieces list. The generation number tells whether a texture
 * belongs to the current renderer, and the recorded thread decides whether it may be used now.
 */
#include "graphics/texture.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/pixel_format.h"
#include "graphics/screen_batch.h"
#include "graphics/texture_atlas.h"

static SDL_Renderer *tex_renderer;
static int tex_max_w, tex_max_h;
static SDL_threadID tex_thread;
// Generation of the current renderer; textures of older ones are dead.
// Starts at 1 so that a zeroed graph record never looks current.
static std::atomic<uint32_t> tex_generation{1};

static std::mutex deferred_mutex;
static std::vector<SDL_Texture *> deferred;   // released off the renderer's thread

void gr_texture_set_renderer(SDL_Renderer *renderer, int max_width, int max_height) {
    if (renderer != tex_renderer) {
        // This must run while tex_renderer still names the old renderer. The new generation then
        // makes existing graph textures count as dead, and the batch drops quads that refer to
        // them. A call with the same renderer only updates the limits and the thread.
        gr_texture_flush();
        tex_generation++;
        gr_batch_reset();
    }
    tex_renderer = renderer;
    tex_max_w = std::max(max_width, 0);
    tex_max_h = std::max(max_height, 0);
    // The calling thread becomes the one on which gr_texture_usable answers true.
    tex_thread = SDL_ThreadID();
}

SDL_Renderer *gr_texture_renderer() { return tex_renderer; }
int gr_texture_max_width() { return tex_max_w; }
int gr_texture_max_height() { return tex_max_h; }
bool gr_texture_usable() { return tex_renderer && SDL_ThreadID() == tex_thread; }

void gr_texture_flush() {
    std::vector<SDL_Texture *> dead;
    {
        std::lock_guard<std::mutex> lock(deferred_mutex);
        // Swapping into a local list keeps the mutex held only briefly; the textures are destroyed
        // after it is released.
        dead.swap(deferred);
    }
    if (!tex_renderer) return;   // their renderer is gone, and with it the textures
    for (SDL_Texture *t : dead) SDL_DestroyTexture(t);
}

uint32_t gr_texture_generation() { return tex_generation; }

void gr_texture_release(SDL_Texture *t, uint32_t generation) {
    // SDL destroys a renderer's textures along with it, so one of an older generation must not be
    // destroyed a second time.
    if (!t || generation != tex_generation) return;
    if (gr_texture_usable()) {
        // Gathered quads hold only the pointer, so they have to be drawn before the texture
        // disappears.
        if (gr_batch_texture() == t) gr_batch_flush();
        SDL_DestroyTexture(t);
    } else {
        std::lock_guard<std::mutex> lock(deferred_mutex);
        deferred.push_back(t);
    }
}

void bitmap_destroy_textures(Graph *g) {
    if (g->atlas_page) {
        gr_atlas_release(g);   // the page's texture is not the graph's alone
    } else {
        gr_texture_release(g->texture, g->texture_generation);
    }
    g->texture = nullptr;
    // Each piece is unlinked before it is freed. A piece whose texture could not be made needs no
    // special case, since gr_texture_release ignores null.
    while (TexturePiece *p = g->pieces) {
        g->pieces = p->next;
        gr_texture_release(p->texture, g->texture_generation);
        free(p);
    }
}

static SDL_Texture *make_texture(SDL_Renderer *r, uint32_t format, int access, int w, int h) {
    SDL_Texture *t = SDL_CreateTexture(r, format, access, w, h);
    if (t && format == SDL_PIXELFORMAT_ARGB8888) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

SDL_Texture *gr_texture_new(int w, int h) {
    if (!gr_texture_usable()) return nullptr;
    return make_texture(tex_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
}

int bitmap_create_textures(SDL_Renderer *r, Graph *g, int max_w, int max_h) {
    int w = (int)g->width, h = (int)g->height;
    // A limit of 0 means no limit. A 3000 x 1000 graph with both limits 2048 gets tiles of 2048 x
    // 1000: the graph's texture covers columns 0 to 2047 and one piece at x 2048 is 952 wide.
    int tw = max_w > 0 ? std::min(w, max_w) : w, th = max_h > 0 ? std::min(h, max_h) : h;
    bitmap_destroy_textures(g);
    // Set after the old textures are released, because their release compares the generation they
    // were made in.
    g->texture_generation = tex_generation;
    // A graph placed in the atlas needs no texture or pieces of its own. The atlas is tried only
    // for the current renderer.
    if (r == tex_renderer && gr_atlas_place(g)) return 0;
    g->texture = make_texture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, tw, th);
    if (!g->texture) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "bitmap_new: Could not create GRAPH texture (%s)\n",
                     SDL_GetError());
        return -1;
    }
    // Pointing at the last link appends without walking the list, so pieces stay in row order.
    TexturePiece **tail = &g->pieces;
    for (int y = 0; y < h; y += th) {
        for (int x = 0; x < w; x += tw) {
            // The tile at (0, 0) is g->texture, made above.
            if (!x && !y) continue;
            TexturePiece *p = (TexturePiece *)calloc(1, sizeof(TexturePiece));
            if (!p) {
                SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "bitmap_new: Could not create texture piece\n");
                return 0;   // the tiles made so far are drawn, the rest stay blank
            }
            p->x = x, p->y = y;
            p->texture = make_texture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                      std::min(tw, w - x), std::min(th, h - y));
            // The piece is still linked without a texture; upload_textures skips it, and the other
            // tiles work as usual.
            if (!p->texture)
                SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                             "bitmap_new: Could not create GRAPH texture (%s)\n", SDL_GetError());
            *tail = p;
            tail = &p->next;
        }
    }
    return 0;
}

int bitmap_create_streaming_texture(SDL_Renderer *r, Graph *g) {
    bitmap_destroy_textures(g);
    g->texture_generation = tex_generation;
    g->texture = make_texture(r, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, (int)g->width,
                              (int)g->height);
    if (g->texture) return 0;
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                 "bitmap_new_streaming: Could not create GRAPH texture (%s)", SDL_GetError());
    return -1;
}

// RGB565 to ARGB8888; 0 stays 0 (transparent), other values are opaque.
static void expand_rgb565(uint32_t *dst, const uint16_t *src, int n) {
    for (int i = 0; i < n; i++) {
        uint32_t c = src[i];
        // Each channel moves to the top of its byte and the low bits stay 0, so 0x07e0 becomes
        // 0xff00fc00 and 0xffff becomes 0xfff8fcf8.
        uint32_t v = 0xff000000u | (c & 0xf800) << 8 | (c & 0x07e0) << 5 | (c & 0x1f) << 3;
        dst[i] = c ? v : 0;
    }
}

void bitmap_texture_row(const Graph *g, int x, int y, int n, uint32_t *out) {
    // The pitch counts bytes, so the row is found first and x is added after the cast to the pixel
    // type.
    const uint8_t *row = (const uint8_t *)g->data + (size_t)y * g->pitch;
    if (g->format->depth == 32) {
        memcpy(out, (const uint32_t *)row + x, (size_t)n * 4);
    } else {
        expand_rgb565(out, (const uint16_t *)row + x, n);
    }
}

// Uploads the w x h tile at (x, y) of the graph into a texture of that size.
static bool upload_tile(Graph *g, SDL_Texture *t, int x, int y, int w, int h) {
    const uint8_t *base = (const uint8_t *)g->data + (size_t)y * g->pitch;
    // Pixels of 32 bits already have the texture's layout: SDL reads the tile in place, using the
    // graph's pitch to step between rows.
    if (g->format->depth == 32) return SDL_UpdateTexture(t, nullptr, base + 4 * (size_t)x, (int)g->pitch) == 0;
    // Conversion buffer kept between calls to save allocations, one per thread. Its rows are
    // packed, hence the pitch of w * 4 below.
    static thread_local std::vector<uint32_t> tile;
    tile.resize((size_t)w * h);
    for (int row = 0; row < h; row++) bitmap_texture_row(g, x, y + row, w, tile.data() + (size_t)row * w);
    return SDL_UpdateTexture(t, nullptr, tile.data(), w * 4) == 0;
}

static void texture_size(SDL_Texture *t, int *w, int *h) { SDL_QueryTexture(t, nullptr, nullptr, w, h); }

// Fills every texture of the graph from its pixels.
static void upload_textures(Graph *g) {
    if (g->atlas_page) {
        if (!gr_atlas_upload(g))
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Error updating texture: %s\n", SDL_GetError());
        return;
    }
    int w, h;
    // Tile sizes are not stored in the pieces; asking the texture gives the right size for the
    // narrower or lower tiles at the edges too.
    texture_size(g->texture, &w, &h);
    if (!upload_tile(g, g->texture, 0, 0, w, h))
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Error updating texture: %s\n", SDL_GetError());
    for (TexturePiece *p = g->pieces; p; p = p->next) {
        if (!p->texture) continue;
        texture_size(p->texture, &w, &h);
        if (!upload_tile(g, p->texture, p->x, p->y, w, h))
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Error updating texture: %s", SDL_GetError());
    }
}

// True when the gathered quads read one of the graph's textures.
static bool batch_reads(const Graph *g) {
    SDL_Texture *t = gr_batch_texture();
    if (!t) return false;
    if (t == g->texture) return true;
    for (const TexturePiece *p = g->pieces; p; p = p->next)
        if (p->texture == t) return true;
    return false;
}

void bitmap_update_texture(Graph *g) {
    // A graph without pixels is left alone, as are textures of an older renderer and calls from
    // another thread.
    if (!g || !g->texture || !g->data || g->texture_generation != tex_generation || !gr_texture_usable()) return;
    if (g->format->depth != 16 && g->format->depth != 32) return;
    if (batch_reads(g)) gr_batch_flush();   // quads gathered so far show the old pixels
    upload_textures(g);
}

bool bitmap_texture_ready(Graph *g) {
    if (!g || !g->format || (g->format->depth != 16 && g->format->depth != 32)) return false;
    if (!gr_texture_usable()) return false;
    // The renderer's thread is certain at this point, so textures released elsewhere can be
    // destroyed now.
    gr_texture_flush();
    if (!g->texture || g->texture_generation != tex_generation) {
        int made = g->data ? bitmap_create_textures(tex_renderer, g, tex_max_w, tex_max_h)
                           : bitmap_create_streaming_texture(tex_renderer, g);
        // A failure leaves g->texture null, so the next call tries again.
        if (made < 0) return false;
        if (g->data) upload_textures(g);   // new textures (or places): no gathered quad reads them
        g->texture_stale = 0;
        return true;
    }
    // Existing textures are uploaded again only when marked stale; otherwise the call costs no
    // copy.
    if (g->texture_stale) {
        bitmap_update_texture(g);
        g->texture_stale = 0;
    }
    return true;
}
