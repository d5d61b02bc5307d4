/*
 * Describes how a pixel's bits divide into colour channels, with pixel_format_fill setting up each
 * record after clearing it, palette pointer included. gr_formats_init fills only the global
 * pointers that are still null, so repeated calls keep existing formats and retry failed
 * allocations. gr_screen_format can be called before that, because it falls back to a static
 * description.
 */
#include "graphics/pixel_format.h"

#include <algorithm>
#include <cstdlib>

PixelFormat *std_pixel_format8;
PixelFormat *std_pixel_format16;
PixelFormat *std_pixel_format32;
PixelFormat *sys_pixel_format;

void pixel_format_fill(PixelFormat *f, int depth) {
    *f = PixelFormat{};
    f->depth = (uint8_t)depth;
    f->bytes_per_pixel = (uint8_t)((depth + 7) / 8);
    if (depth == 32) {
        f->rshift = 16, f->gshift = 8, f->bshift = 0, f->ashift = 24;
        f->rmask = 0x00ff0000, f->gmask = 0x0000ff00, f->bmask = 0x000000ff, f->amask = 0xff000000;
    } else if (depth <= 8) {
        f->rloss = f->gloss = f->bloss = f->aloss = 8;
    } else {
        // Bits left over after the division by three go to green. Depth 16 gives b = 5 and one
        // spare bit: losses 3, 2, 3, red shift 11, green shift 5, masks 0xf800, 0x07e0 and 0x001f.
        int d = std::min(depth, 24), b = d / 3;
        f->rloss = f->bloss = (uint8_t)(8 - b);
        f->gloss = (uint8_t)(8 - b - d % 3);
        f->rshift = (uint8_t)(2 * b + d % 3);
        f->gshift = (uint8_t)b;
        f->rmask = (255u >> f->rloss) << f->rshift;
        f->gmask = (255u >> f->gloss) << f->gshift;
        f->bmask = 255u >> f->bloss;
    }
}

PixelFormat *bitmap_create_format(int depth) {
    PixelFormat *f = (PixelFormat *)malloc(sizeof(PixelFormat));
    if (f) pixel_format_fill(f, depth);
    return f;
}

void bitmap_destroy_format(PixelFormat *f) { free(f); }

void gr_formats_init() {
    if (!std_pixel_format8) std_pixel_format8 = bitmap_create_format(8);
    if (!std_pixel_format16) std_pixel_format16 = bitmap_create_format(16);
    if (!std_pixel_format32) std_pixel_format32 = bitmap_create_format(32);
    if (!sys_pixel_format) sys_pixel_format = bitmap_create_format(32);
}

const PixelFormat *gr_screen_format() {
    static const PixelFormat argb = [] {
        PixelFormat f;
        pixel_format_fill(&f, 32);
        return f;
    }();
    return sys_pixel_format ? sys_pixel_format : &argb;
}
