// Colours: packing and unpacking in every depth, nearest palette colour,
// and the drawing colour and alpha shared by primitives, text and 1-bit
// sources.
//
// Channels are 0..255 (wider values keep their low 8 bits). Packing for a
// format other than 32-bit never answers 0, the transparent value, from
// gr_rgb/gr_rgba: black becomes 1.
#pragma once

#include <cstdint>

struct PixelFormat;

// Colour in the screen's format (32-bit: opaque ARGB).
uint32_t gr_rgb(int r, int g, int b);
uint32_t gr_rgba(int r, int g, int b, int a);
// The same for a depth (8: always 1; 16: RGB565; 32: ARGB8888).
uint32_t gr_rgb_depth(int depth, int r, int g, int b);
uint32_t gr_rgba_depth(int depth, int r, int g, int b, int a);

// Channels of a colour of the screen's format / of a depth. Depths 16 and
// up unpack the channels; lower depths look the low 8 bits up in the system
// palette (or the default). Null outputs are skipped; alpha is 255 below 32 bits.
void gr_get_rgb(uint32_t colour, int *r, int *g, int *b);
void gr_get_rgba(uint32_t colour, int *r, int *g, int *b, int *a);
void gr_get_rgb_depth(int depth, uint32_t colour, int *r, int *g, int *b);
void gr_get_rgba_depth(int depth, uint32_t colour, int *r, int *g, int *b, int *a);

// Colour for a format: 16- and 32-bit pack (32-bit opaque for gr_map_rgb,
// no substitution of 0); other depths the nearest index of the format's
// palette, else the system palette, else the default palette.
uint32_t gr_map_rgb(const PixelFormat *format, int r, int g, int b);
uint32_t gr_map_rgba(const PixelFormat *format, int r, int g, int b, int a);

// Nearest index of the system palette (or the default) over all 256 entries.
int gr_find_nearest_color(int r, int g, int b);
int gr_get_color(int r, int g, int b);
// Nearest index in first..last of a 768-byte colour table (none: the system
// palette or the default); squared distance, ties keep the lowest index;
// 0 when last < first. The range is limited to 0..255.
int find_nearest_color(const uint8_t *palette, int first, int last, int r, int g, int b);

// Drawing colour and alpha.
extern uint8_t pixel_color8;           // 1- and 8-bit graphs
extern uint16_t pixel_color16;         // 16-bit graphs
extern uint32_t pixel_color32;         // 32-bit graphs (ARGB8888)
extern int pixel_alpha;                // 0..255, 255 opaque
extern const uint8_t *pixel_alpha8;    // gr_alpha8(pixel_alpha); none before gr_setalpha
extern const uint16_t *pixel_alpha16;  // gr_alpha16(255 - pixel_alpha); none before gr_setalpha
extern uint16_t pixel_color16_alpha;   // pixel_color16 scaled by pixel_alpha

void gr_setcolor(uint32_t colour);
void gr_setalpha(int alpha);
