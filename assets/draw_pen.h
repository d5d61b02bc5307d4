// The drawing pen: one graph, its clip rectangle and the pixel routines for
// the graph's depth and the current drawing alpha, chosen once per
// primitive. Internal to the draw_* files.
#pragma once

#include <cstdint>

struct Graph;
struct Region;

struct DrawPen;
typedef void (*DrawPlotFunc)(const DrawPen &pen, int x, int y);
typedef void (*DrawSpanFunc)(const DrawPen &pen, int x0, int x1, int y);   // x0 <= x1

struct DrawPen {
    Graph *graph;
    int cx0, cy0, cx1, cy1;      // inclusive clip inside the graph; empty when cx1 < cx0
    DrawPlotFunc plot;           // one pixel known to lie inside the clip
    DrawSpanFunc span;           // pixels x0..x1 of row y, all inside the clip
    uint32_t colour;             // the drawing colour in the graph's depth
    const uint8_t *alpha8;       // 8-bit mixing table (translucent only)
    const uint16_t *alpha16;     // old-pixel scaling table (translucent 16-bit only)
    uint16_t colour16_alpha;     // scaled colour (translucent 16-bit only)
    uint32_t mix_c;              // 32-bit mix factor
};

// Prepares the pen for the graph (none: the screen graph) and clip; false
// when there is nothing to draw into. Marks the graph as drawn into.
bool draw_pen_open(DrawPen *pen, Graph *graph, const Region *clip);
inline bool draw_pen_inside(const DrawPen &pen, int x, int y) {
    return x >= pen.cx0 && x <= pen.cx1 && y >= pen.cy0 && y <= pen.cy1;
}

extern uint32_t drawing_stipple;
// Whether the next stippled pixel is drawn; rotates the pattern left by one.
inline bool draw_stipple_step() {
    const uint32_t s = drawing_stipple;
    drawing_stipple = (s << 1) | (s >> 31);
    return s & 1;
}
