// Pixel formats: how a depth of 1, 8, 16 or 32 bits lays out its colours.
//
// Every graph owns one PixelFormat. 8-bit (and 1-bit) formats carry no
// channels and take their colours from a palette; 16-bit is RGB565 and
// 32-bit ARGB8888. The screen is always 32-bit; its format, sys_pixel_format,
// carries the system palette.
#pragma once

#include <cstdint>

struct Palette;

struct PixelFormat {
    Palette *palette;   // an 8-bit graph's palette (one counted reference), or none
    uint8_t depth;
    uint8_t bytes_per_pixel;
    uint8_t rloss, gloss, bloss, aloss;
    uint8_t rshift, gshift, bshift, ashift;
    uint32_t rmask, gmask, bmask, amask;
};

// The three standard formats, made by gr_formats_init() and never freed.
extern PixelFormat *std_pixel_format8;
extern PixelFormat *std_pixel_format16;
extern PixelFormat *std_pixel_format32;
// The screen's format (32-bit); its palette is the system palette. Made by
// gr_formats_init() and replaced by the video mode, which keeps the palette.
extern PixelFormat *sys_pixel_format;

// Fills *f for a depth (no palette). Depth 32 is ARGB8888, depths up to 8
// have no channels, depths 9..31 split min(depth, 24) bits between red,
// green and blue (16 gives RGB565).
void pixel_format_fill(PixelFormat *f, int depth);
// A new heap format for the depth (see pixel_format_fill), none when out of memory.
PixelFormat *bitmap_create_format(int depth);
// Frees a format made by bitmap_create_format; the palette is not touched.
void bitmap_destroy_format(PixelFormat *f);

// Creates the standard formats and a 32-bit sys_pixel_format when missing.
void gr_formats_init();

// The screen's format; a fixed ARGB8888 description when none exists yet.
const PixelFormat *gr_screen_format();
