// Rotated, scaled copies of a graph drawn pixel by pixel as coloured
// polygons: for copies far larger than the screen, where renderers would
// build an intermediate picture of the whole scaled size, only the source
// pixels that the clip shows are drawn, each as its quad cut to the clip
// on the CPU, in the pixel's colour (nearest sampling, as the copy).
#pragma once

#include <SDL.h>

// A rotated copy: the destination rectangle, its rotation centre relative
// to the rectangle, degrees clockwise, and SDL flip bits.
struct QuadCopy {
    double x, y, w, h, cx, cy, angle;
    int flip;
};

struct Graph;

// Draws the copy of a 16- or 32-bit graph (the colours its texture would
// have) limited to `clip` (logical pixels), with the given colour and
// alpha modulation and blend mode. 0, or -1 on a renderer failure.
int gr_quad_draw_pixels(SDL_Renderer *renderer, const Graph *graph, const QuadCopy &copy, const SDL_Rect &clip,
                        SDL_Color modulation, SDL_BlendMode mode);
