// Pixel effects on 16- and 32-bit graphs: grey scale, tint, blur and a 3 x 3
// convolution filter. Every effect visits the pixels column by column,
// never changes a transparent (0) pixel, writes raw pixels (no blending),
// sets `modified` 2 on every write and leaves the graph's textures stale.
// The pixel loops are chosen once per call for the graph's depth.
#pragma once

#include <cstdint>

struct Graph;

enum { BLUR_NORMAL = 0, BLUR_3X3 = 1, BLUR_5X5 = 2, BLUR_5X5_MAP = 3 };
enum { GSCALE_RGB = 0, GSCALE_R, GSCALE_G, GSCALE_B, GSCALE_RG, GSCALE_RB, GSCALE_GB };

// Each answers false (nothing changed) for a graph of none, without pixels
// or shallower than 16 bits.
// Luminance 0.3 R + 0.59 G + 0.11 B into the channels the method names;
// other methods rewrite pixels unchanged. Pixels with R = G = B = 0 are kept.
bool gr_effect_grayscale(Graph *graph, int method);
// Pixel becomes (r x l, g x l, b x l) for its luminance l, alpha kept.
bool gr_effect_rgbscale(Graph *graph, float r, float g, float b);
// Blur of the given mode; unknown modes change nothing (and answer true).
bool gr_effect_blur(Graph *graph, int mode);
// 3 x 3 kernel row by row (kernel[9] is the divisor), from the pixels as they
// were before the call. A divisor of 0 leaves the graph unchanged.
bool gr_effect_filter(Graph *graph, const int32_t kernel[10]);
