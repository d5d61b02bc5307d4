// Single pixels (see pixel.h).
#include "assets/pixel.h"

#include <cstddef>

#include "graphics/alpha_tables.h"
#include "graphics/bitmap.h"
#include "graphics/colour.h"
#include "graphics/grlib.h"
#include "graphics/pixel_format.h"
#include "graphics/region.h"

namespace {

// The address of pixel (x, y), or none outside the graph / without pixels.
uint8_t *row_of(Graph *&g, int x, int y) {
    // g is a reference, so the caller's own pointer also switches to scrbitmap and its later uses
    // of g are valid.
    if (!g) g = scrbitmap;
    if (!g || !g->data || !g->format || x < 0 || y < 0 || (uint32_t)x >= g->width ||
        (uint32_t)y >= g->height)
        return nullptr;
    // This is the start of row y; x is only range-checked, and callers apply it according to the
    // depth.
    return (uint8_t *)g->data + (size_t)y * g->pitch;
}

// Blends by the colour's alpha scaled by pixel_alpha, and that product also becomes the stored
// alpha. With c = 128, a channel of 200 over 100 gives (200 * 128 + 100 * 127) / 256 = 149.
uint32_t mix32(uint32_t old, uint32_t colour) {
    const uint32_t c = (uint32_t)pixel_alpha * (colour >> 24) / 255;
    uint32_t out = c << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = (colour >> shift) & 0xff, d = (old >> shift) & 0xff;
        out |= ((s * c + d * (255 - c)) / 256) << shift;
    }
    return out;
}

void put8(uint8_t *p, uint32_t colour) {
    if (pixel_alpha == 255) {
        *p = (uint8_t)colour;
        return;
    }
    // The table has 256 entries per new colour, indexed by the old pixel: colour 3 over pixel 5
    // reads entry 773.
    const uint8_t *table = pixel_alpha8 ? pixel_alpha8 : gr_alpha8(pixel_alpha);
    *p = table[(colour & 0xff) * 256 + *p];
}

void put16(uint16_t *p, uint32_t colour) {
    if (pixel_alpha == 255) {
        *p = (uint16_t)colour;
        return;
    }
    // Adds the new colour and the old pixel, each looked up in its own table; at alpha 64 the old
    // one uses the table for 191. pixel_alpha16 overrides only the old pixel's table.
    const uint16_t *old = pixel_alpha16 ? pixel_alpha16 : gr_alpha16(255 - pixel_alpha);
    *p = (uint16_t)(gr_alpha16(pixel_alpha)[colour & 0xffff] + old[*p]);
}

}  // namespace

int gr_get_pixel(Graph *g, int x, int y) {
    const uint8_t *row = row_of(g, x, y);
    if (!row) return -1;
    switch (g->format->depth) {
    // The leftmost pixel is the top bit: x = 10 selects byte 1 and mask 0x20.
    case 1: return (row[x / 8] & (0x80 >> (x & 7))) ? 1 : 0;
    case 8: return row[x];
    case 16: return ((const uint16_t *)row)[x];
    case 32: return (int)((const uint32_t *)row)[x];
    default: return -1;
    }
}

void gr_put_pixel(Graph *g, int x, int y, uint32_t colour) {
    uint8_t *row = row_of(g, x, y);
    if (!row) return;
    switch (g->format->depth) {
    case 1:
        if (colour) row[x / 8] |= (uint8_t)(0x80 >> (x & 7));
        else row[x / 8] &= (uint8_t)~(0x80 >> (x & 7));
        break;
    case 8: put8(row + x, colour); break;
    case 16: put16((uint16_t *)row + x, colour); break;
    case 32: {
        uint32_t *p = (uint32_t *)row + x;
        *p = (pixel_alpha == 255 && (colour >> 24) == 255) ? colour : mix32(*p, colour);
        break;
    }
    default: return;
    }
    g->texture_stale = 1;
    // The flags depend on the colour passed in, not on the blended result, and zero clears a
    // different one than other colours do.
    if (colour) {
        g->modified = GRAPH_PIXELS_WRITTEN;
        g->info &= ~GI_OPACITY_ANALYSED;
    } else {
        g->modified = GRAPH_CHANGED;
        g->info &= ~GI_NOCOLORKEY;
    }
}

void gr_put_pixelc(Graph *g, const Region *clip, int x, int y, uint32_t colour) {
    // The bounds are inclusive, so x2 and y2 are still drawn; without a region nothing is.
    if (!clip || x < clip->x || x > clip->x2 || y < clip->y || y > clip->y2) return;
    gr_put_pixel(g, x, y, colour);
}
