/*
 * Converts between separate channels and pixel values, searches palettes for the nearest colour,
 * and keeps the drawing colour and alpha in the forms each depth needs. The gr_rgb functions pack
 * through rgba_for, which avoids 0 below 32 bits, while the gr_map functions keep 0 or search a
 * palette; unpack does the way back for all the getters. Functions taking a depth fill a temporary
 * PixelFormat for it. gr_setcolor and gr_setalpha depend on each other's last value through the
 * shared pixel variables.
 */
#include "graphics/colour.h"

#include "graphics/alpha_tables.h"
#include "graphics/palette.h"
#include "graphics/pixel_format.h"

uint8_t pixel_color8 = 15;
uint16_t pixel_color16 = 0xffff;
uint32_t pixel_color32 = 0xffffffff;
int pixel_alpha = 255;
const uint8_t *pixel_alpha8;
const uint16_t *pixel_alpha16;
uint16_t pixel_color16_alpha = 0xffff;

// Each channel drops its low bits, then moves into place. In RGB565, (255, 128, 0) gives 31 << 11
// | 32 << 5 = 0xfc00.
static uint32_t pack(const PixelFormat *f, int r, int g, int b) {
    return (uint32_t)((r & 0xff) >> f->rloss) << f->rshift |
           (uint32_t)((g & 0xff) >> f->gloss) << f->gshift |
           (uint32_t)((b & 0xff) >> f->bloss) << f->bshift;
}

static uint32_t pack_argb(int r, int g, int b, int a) {
    return (uint32_t)(a & 0xff) << 24 | (uint32_t)(r & 0xff) << 16 | (uint32_t)(g & 0xff) << 8 |
           (uint32_t)(b & 0xff);
}

// Screen-style packing: 32-bit with alpha, other depths never 0.
static uint32_t rgba_for(const PixelFormat *f, int r, int g, int b, int a) {
    if (f->depth == 32) return pack_argb(r, g, b, a);
    uint32_t c = f->depth > 8 ? pack(f, r, g, b) : 0;
    // Black is not the only colour replaced: (7, 3, 7) loses all its bits in RGB565 and becomes 1
    // as well.
    return c ? c : 1;
}

uint32_t gr_rgb(int r, int g, int b) { return rgba_for(gr_screen_format(), r, g, b, 255); }
uint32_t gr_rgba(int r, int g, int b, int a) { return rgba_for(gr_screen_format(), r, g, b, a); }

uint32_t gr_rgb_depth(int depth, int r, int g, int b) { return gr_rgba_depth(depth, r, g, b, 255); }

uint32_t gr_rgba_depth(int depth, int r, int g, int b, int a) {
    PixelFormat f;
    pixel_format_fill(&f, depth);
    return rgba_for(&f, r, g, b, a);
}

static void unpack(const PixelFormat *f, uint32_t c, int *r, int *g, int *b, int *a) {
    int cr, cg, cb, ca = 255;
    if (f->depth >= 16) {
        // The bits lost in packing come back as zeros, so full red in RGB565 reads 31 << 3 = 248,
        // not 255. Packing that again gives the same pixel.
        cr = (int)(((c & f->rmask) >> f->rshift) << f->rloss);
        cg = (int)(((c & f->gmask) >> f->gshift) << f->gloss);
        cb = (int)(((c & f->bmask) >> f->bshift) << f->bloss);
        if (f->depth == 32) ca = (int)((c & f->amask) >> f->ashift);
    } else {
        const uint8_t *rgb = gr_system_rgb() + 3 * (c & 0xff);
        cr = rgb[0], cg = rgb[1], cb = rgb[2];
    }
    if (r) *r = cr;
    if (g) *g = cg;
    if (b) *b = cb;
    if (a) *a = ca;
}

void gr_get_rgb(uint32_t c, int *r, int *g, int *b) { unpack(gr_screen_format(), c, r, g, b, nullptr); }
void gr_get_rgba(uint32_t c, int *r, int *g, int *b, int *a) { unpack(gr_screen_format(), c, r, g, b, a); }

void gr_get_rgb_depth(int depth, uint32_t c, int *r, int *g, int *b) {
    gr_get_rgba_depth(depth, c, r, g, b, nullptr);
}

void gr_get_rgba_depth(int depth, uint32_t c, int *r, int *g, int *b, int *a) {
    PixelFormat f;
    pixel_format_fill(&f, depth);
    unpack(&f, c, r, g, b, a);
}

uint32_t gr_map_rgba(const PixelFormat *f, int r, int g, int b, int a) {
    if (!f) f = gr_screen_format();
    if (f->depth == 32) return pack_argb(r, g, b, a);
    if (f->depth == 16) return pack(f, r, g, b);
    const uint8_t *rgb = f->palette ? f->palette->rgb : nullptr;
    return (uint32_t)find_nearest_color(rgb, 0, 255, r, g, b);
}

uint32_t gr_map_rgb(const PixelFormat *f, int r, int g, int b) { return gr_map_rgba(f, r, g, b, 255); }

int find_nearest_color(const uint8_t *palette, int first, int last, int r, int g, int b) {
    // Limiting the range keeps the reads inside the 768 bytes of the table.
    if (first < 0) first = 0;
    if (last > 255) last = 255;
    if (last < first) return 0;
    if (!palette) palette = gr_system_rgb();
    int best = first, best_dist = 0x7fffffff;
    for (int i = first; i <= last; i++) {
        int dr = palette[3 * i] - r, dg = palette[3 * i + 1] - g, db = palette[3 * i + 2] - b;
        int dist = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index on ties, and a distance of 0 ends the
        // search since nothing can be nearer.
        if (dist < best_dist) {
            best = i, best_dist = dist;
            if (!dist) break;
        }
    }
    return best;
}

int gr_find_nearest_color(int r, int g, int b) { return find_nearest_color(nullptr, 0, 255, r, g, b); }
int gr_get_color(int r, int g, int b) { return gr_find_nearest_color(r, g, b); }

void gr_setcolor(uint32_t c) {
    pixel_color8 = (uint8_t)c;
    pixel_color16 = (uint16_t)c;
    pixel_color32 = c;
    // Skipped at alpha 255, where the tables may not have been fetched yet; gr_setalpha rebuilds
    // the scaled colour from pixel_color16 in any case.
    if (pixel_alpha != 255) pixel_color16_alpha = gr_alpha16(pixel_alpha)[pixel_color16];
}

void gr_setalpha(int a) {
    // The low 8 bits count, so 256 becomes 0. The two 16-bit scalings add up to 255: alpha 200
    // scales the drawing colour by 200 and selects the table for 55 as pixel_alpha16.
    pixel_alpha = a & 0xff;
    pixel_alpha8 = gr_alpha8(pixel_alpha);
    pixel_alpha16 = gr_alpha16(255 - pixel_alpha);
    pixel_color16_alpha = gr_alpha16(pixel_alpha)[pixel_color16];
}
