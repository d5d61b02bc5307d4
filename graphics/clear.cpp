/*
 * Fills a graph's pixel buffer with zeros or a single colour, either whole or inside a rectangle.
 * The buffer is written directly, then the GI_NOCOLORKEY bit is set or cleared to match the new
 * contents, and mark_cleared records the change last. A graph without a pixel buffer is left as it
 * was.
 */
#include "graphics/clear.h"

#include <algorithm>
#include <cstring>

#include "graphics/bitmap.h"
#include "graphics/grlib.h"
#include "graphics/pixel_format.h"
#include "graphics/region.h"

static void mark_cleared(Graph *g) {
    g->modified = GRAPH_CHANGED;
    g->texture_stale = 1;
}

void gr_clear(Graph *g) {
    if (!g || !g->data) return;
    memset(g->data, 0, (size_t)g->pitch * g->height);
    g->info &= ~GI_NOCOLORKEY;
    mark_cleared(g);
}

template <class T>
static void fill_rows(Graph *g, T value) {
    // Goes row by row because pitch may be larger than the pixels of a row; the padding is not
    // written.
    for (uint32_t y = 0; y < g->height; y++) {
        T *row = (T *)((uint8_t *)g->data + (size_t)y * g->pitch);
        std::fill(row, row + g->width, value);
    }
}

void gr_clear_as(Graph *g, uint32_t colour) {
    if (!g || !g->data) return;
    int depth = g->format->depth;
    // Cut to the depth before the zero test: 0x10000 on a 16-bit graph would store 0, so it must
    // take the gr_clear path and lose GI_NOCOLORKEY.
    uint32_t pixel = depth == 8 ? (colour & 0xff) : depth == 16 ? (colour & 0xffff) : colour;
    if (pixel == 0) return gr_clear(g);
    switch (depth) {
    case 1: memset(g->data, 0xff, (size_t)g->pitch * g->height); break;
    case 8: memset(g->data, (int)pixel, (size_t)g->pitch * g->height); break;
    case 16: fill_rows<uint16_t>(g, (uint16_t)pixel); break;
    case 32: fill_rows<uint32_t>(g, pixel); break;
    default: return;
    }
    if (depth == 32 && colour < 0xff000000u)
        g->info &= ~GI_NOCOLORKEY;
    else
        g->info |= GI_NOCOLORKEY;
    mark_cleared(g);
}

void gr_clear_region(Graph *g, const Region *r) {
    if (!g) g = scrbitmap;
    if (!g || !g->data) return;
    // Signed 64-bit bounds give x1 = -1 for a graph of width 0, which the emptiness test catches;
    // unsigned arithmetic would wrap.
    int64_t x0 = 0, y0 = 0, x1 = (int64_t)g->width - 1, y1 = (int64_t)g->height - 1;
    if (r) {
        x0 = std::max<int64_t>(x0, r->x), y0 = std::max<int64_t>(y0, r->y);
        x1 = std::min<int64_t>(x1, r->x2), y1 = std::min<int64_t>(y1, r->y2);
    }
    if (x1 < x0 || y1 < y0) return;
    int bpp = g->format->depth;
    size_t from, bytes;
    if (bpp == 1) {
        // Columns 3..17 give from 0 and 17 / 8 - 0 + 1 = 3 bytes, so columns 0..23 are cleared.
        from = (size_t)(x0 / 8);
        bytes = (size_t)(x1 / 8) - from + 1;
    } else {
        from = (size_t)x0 * (bpp / 8);
        bytes = (size_t)(x1 - x0 + 1) * (bpp / 8);
    }
    for (int64_t y = y0; y <= y1; y++) memset((uint8_t *)g->data + (size_t)y * g->pitch + from, 0, bytes);
    g->info &= ~GI_NOCOLORKEY;
    mark_cleared(g);
}
