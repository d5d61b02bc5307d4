// Reading and writing single pixels of a graph, in every depth.
//
// A graph of none means the screen graph `scrbitmap`. Coordinates outside
// the graph read -1 and write nothing. Writes follow the drawing alpha
// (`pixel_alpha`, graphics/colour.h) and mark the graph's textures stale.
#pragma once

#include <cstdint>

struct Graph;
struct Region;

// The pixel value (1-bit: 0 or 1; 16-bit: unsigned), or -1 outside the
// graph or for a graph without pixels.
int gr_get_pixel(Graph *graph, int x, int y);
// Writes one pixel of `colour` (in the graph's depth) with the alpha rules:
// 1-bit sets or clears the bit; 8-bit mixes through pixel_alpha8; 16-bit
// adds the scaled colour to the scaled old pixel; 32-bit mixes by
// alpha x colour alpha and stores that as the pixel's alpha.
void gr_put_pixel(Graph *graph, int x, int y, uint32_t colour);
// gr_put_pixel only when a clip is given and (x, y) lies inside it.
void gr_put_pixelc(Graph *graph, const Region *clip, int x, int y, uint32_t colour);
