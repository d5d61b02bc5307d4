// Graph records: creation, cloning and destruction.
#include "graphics/bitmap.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "core/vm_mem.h"
#include "graphics/grlib.h"
#include "graphics/palette.h"
#include "graphics/pixel_format.h"
#include "graphics/screen_batch.h"
#include "graphics/texture.h"

// The limit is the largest signed 32-bit value, so an accepted height * pitch also fits an int.
constexpr uint64_t GRAPH_MAX_BYTES = 0x7fffffff;

static bool depth_supported(int depth) { return depth == 1 || depth == 8 || depth == 16 || depth == 32; }
static bool has_textures(int depth) { return depth == 16 || depth == 32; }

// The record without pixels: sizes, format, no points. None for bad
// arguments (size below 1, unknown depth, buffer of 2 GiB or more).
static Graph *graph_alloc(int code, int width, int height, int depth) {
    if (width <= 0 || height <= 0 || !depth_supported(depth)) return nullptr;
    // Bits are rounded up to whole bytes: a 1-bit graph 10 pixels wide takes (10 + 7) / 8 = 2
    // bytes. The cast comes first so that width * depth is computed in 64 bits.
    uint64_t row_bytes = ((uint64_t)width * depth + 7) / 8;
    // Rows start on 4-byte boundaries: 5 pixels of 16 bits fill 10 bytes and get a pitch of 12.
    uint64_t pitch = (row_bytes + 3) & ~3ull;
    if (pitch * (uint64_t)height > GRAPH_MAX_BYTES) return nullptr;
    // Zeroed memory makes every field not set below a valid "none": no pixels, textures, points or
    // info bits. Failure paths can therefore hand a half-built graph to bitmap_destroy.
    Graph *g = (Graph *)calloc(1, sizeof(Graph));
    if (!g) return nullptr;
    g->format = bitmap_create_format(depth);
    if (!g->format) return free(g), nullptr;
    g->code = code;
    g->width = (uint32_t)width;
    g->height = (uint32_t)height;
    g->row_bytes = (int32_t)row_bytes;
    g->pitch = (uint32_t)pitch;
    return g;
}

// Releases the record and its format only. Pixels, points, textures, the palette reference and the
// code must already be dealt with, since the record holds the last pointers to them.
static void graph_free_record(Graph *g) {
    bitmap_destroy_format(g->format);
    free(g);
}

// Textures now when this thread may use the renderer; else at the first draw.
static bool graph_textures(Graph *g, bool streaming) {
    // Having nothing to create counts as success, so 1- and 8-bit graphs, or a thread without a
    // usable renderer, do not make creation fail.
    if (!has_textures(g->format->depth) || !gr_texture_usable()) return true;
    SDL_Renderer *r = gr_texture_renderer();
    int made = streaming ? bitmap_create_streaming_texture(r, g)
                         : bitmap_create_textures(r, g, gr_texture_max_width(), gr_texture_max_height());
    return made == 0;
}

Graph *bitmap_new(int code, int width, int height, int depth) {
    Graph *g = graph_alloc(code, width, height, depth);
    if (!g) return nullptr;
    g->data = vm_malloc((size_t)g->pitch * g->height);
    if (!g->data) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "bitmap_new: Could not allocate graphic data\n");
        return graph_free_record(g), nullptr;
    }
    if (!graph_textures(g, false)) {
        vm_free(g->data);
        return graph_free_record(g), nullptr;
    }
    return g;
}

Graph *bitmap_new_ex(int code, int width, int height, int depth, void *data, int pitch) {
    Graph *g = graph_alloc(code, width, height, depth);
    if (!g) return nullptr;
    // The comparison is signed, so a negative pitch is refused along with one too short for a row.
    // On any failure the buffer stays with the caller.
    if (!data || pitch < g->row_bytes) return graph_free_record(g), nullptr;
    g->data = data;
    g->pitch = (uint32_t)pitch;
    // bitmap_destroy tests this bit and then leaves the buffer alone.
    g->info = GI_EXTERNAL_DATA;
    g->texture_stale = 1;
    if (!graph_textures(g, false)) return graph_free_record(g), nullptr;
    return g;
}

Graph *bitmap_new_streaming(int code, int width, int height, int depth) {
    Graph *g = graph_alloc(code, width, height, depth);
    if (!g) return nullptr;
    if (!graph_textures(g, true)) return graph_free_record(g), nullptr;
    return g;
}

Graph *bitmap_new_syslib(int width, int height, int depth) {
    if (!syslib) return nullptr;
    // Created with code 0 first, so running out of memory here does not use up a system code.
    Graph *g = bitmap_new(0, width, height, depth);
    if (!g) return nullptr;
    g->code = bitmap_next_code();
    // The code is stored before registration. If registration fails, bitmap_destroy gives the code
    // back; a failed code of -1 is below 1000 and releases nothing.
    if (g->code < 0 || grlib_add_map(0, g) < 0) {
        bitmap_destroy(g);
        return nullptr;
    }
    return g;
}

// Reads the renderer's current picture into the clone's buffer.
static void clone_screen(Graph *c) {
    SDL_Renderer *r = gr_texture_renderer();
    // Queued drawing must reach the renderer before the read, or the copy would lack it.
    gr_batch_flush();
    uint32_t format = c->format->depth == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_ARGB8888;
    // The tests run left to right, so nothing is read without a usable renderer or into a buffer
    // of less than 16 bits a pixel. A failure is only logged and the clone is still returned.
    if (!gr_texture_usable() || c->format->depth < 16 ||
        SDL_RenderReadPixels(r, nullptr, format, c->data, (int)c->pitch) != 0)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Could not clone screen data (%s)",
                     r ? SDL_GetError() : "no renderer");
}

Graph *bitmap_clone(const Graph *src) {
    if (!src) return nullptr;
    Graph *c = bitmap_new(0, (int)src->width, (int)src->height, src->format->depth);
    if (!c) return nullptr;
    if (src->cpoint_count) {
        c->cpoints = (ControlPoint *)malloc(src->cpoint_count * sizeof(ControlPoint));
        if (!c->cpoints) return bitmap_destroy(c), nullptr;
        memcpy(c->cpoints, src->cpoints, src->cpoint_count * sizeof(ControlPoint));
        // The count is set only once the array is filled, so it never promises points that are not
        // there.
        c->cpoint_count = src->cpoint_count;
    }
    if (scrbitmap && (src == scrbitmap || src == background)) {
        clone_screen(c);
    } else if (src->data) {
        // Rows are copied one by one because the pitches can differ: a source over an external
        // buffer keeps its caller's pitch, while the clone has the rounded one. Only row_bytes are
        // taken, not the padding.
        for (uint32_t y = 0; y < src->height; y++)
            memcpy((uint8_t *)c->data + (size_t)y * c->pitch,
                   (const uint8_t *)src->data + (size_t)y * src->pitch, (size_t)src->row_bytes);
    } else {
        memset(c->data, 0, (size_t)c->pitch * c->height);
    }
    c->blend_table = src->blend_table;
    c->modified = src->modified;
    // The clone's buffer comes from vm_malloc even when the source's was external, so the bit must
    // go or the buffer would never be freed.
    c->info = src->info & ~GI_EXTERNAL_DATA;
    // Takes the reference that bitmap_destroy later drops with pal_destroy.
    c->format->palette = pal_use(src->format->palette);
    // Any textures were made inside bitmap_new, before the pixels were copied, and must be filled
    // again.
    c->texture_stale = 1;
    return c;
}

void bitmap_destroy(Graph *g) {
    if (!g) return;
    free(g->cpoints);
    if (g->code >= 1000) bitmap_release_code(g->code);
    if (!(g->info & GI_EXTERNAL_DATA)) vm_free(g->data);
    bitmap_destroy_textures(g);
    // The palette is reached through the format, so its reference is dropped before
    // graph_free_record destroys the format.
    pal_destroy(g->format->palette);
    graph_free_record(g);
}
