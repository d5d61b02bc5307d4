// Horizontal, vertical and slanted lines (see draw.h).
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "assets/draw.h"
#include "assets/draw_pen.h"

namespace {

// Row y from column x0 to x1 (any order), clipped, honouring the stipple.
void hline(const DrawPen &p, int64_t x0, int64_t x1, int y) {
    if (x1 < x0) std::swap(x0, x1);
    if (y < p.cy0 || y > p.cy1) return;
    const int a = (int)std::max<int64_t>(x0, p.cx0), b = (int)std::min<int64_t>(x1, p.cx1);
    if (b < a) return;
    if (drawing_stipple == 0xFFFFFFFFu) {
        p.span(p, a, b, y);
        return;
    }
    for (int x = a; x <= b; x++)
        if (draw_stipple_step()) p.plot(p, x, y);
}

void vline(const DrawPen &p, int x, int64_t y0, int64_t y1) {
    if (y1 < y0) std::swap(y0, y1);
    if (x < p.cx0 || x > p.cx1) return;
    const int a = (int)std::max<int64_t>(y0, p.cy0), b = (int)std::min<int64_t>(y1, p.cy1);
    for (int y = a; y <= b; y++)
        if (draw_stipple_step()) p.plot(p, x, y);
}

// Moves the end (a, b) of a segment whose other end is (oa, ob) onto the
// line a = edge, b found by proportion (truncated towards zero).
void cut(int64_t &a, int64_t &b, int64_t oa, int64_t ob, int64_t edge) {
    // Ends are 33-bit values, so the product needs 128 bits.
    b += (int64_t)((__int128)(edge - a) * (ob - b) / (oa - a));
    a = edge;
}

// Cuts the segment to [lo, hi] along axis a (b is the other axis); false
// when it lies wholly outside.
bool cut_axis(int64_t &a1, int64_t &b1, int64_t &a2, int64_t &b2, int64_t lo, int64_t hi) {
    if ((a1 < lo && a2 < lo) || (a1 > hi && a2 > hi)) return false;
    if (a1 < lo) cut(a1, b1, a2, b2, lo);
    if (a2 < lo) cut(a2, b2, a1, b1, lo);
    if (a1 > hi) cut(a1, b1, a2, b2, hi);
    if (a2 > hi) cut(a2, b2, a1, b1, hi);
    return true;
}

}  // namespace

void draw_hline(Graph *graph, const Region *clip, int x, int y, int w) {
    DrawPen p;
    if (draw_pen_open(&p, graph, clip)) hline(p, x, (int64_t)x + w, y);
}

void draw_vline(Graph *graph, const Region *clip, int x, int y, int h) {
    DrawPen p;
    if (draw_pen_open(&p, graph, clip)) vline(p, x, y, (int64_t)y + h);
}

void draw_line(Graph *graph, const Region *clip, int x, int y, int w, int h) {
    if (w == 0) return draw_vline(graph, clip, x, y, h);
    if (h == 0) return draw_hline(graph, clip, x, y, w);
    DrawPen p;
    if (!draw_pen_open(&p, graph, clip)) return;
    int64_t x1 = x, y1 = y, x2 = (int64_t)x + w, y2 = (int64_t)y + h;
    if (!cut_axis(x1, y1, x2, y2, p.cx0, p.cx1) || !cut_axis(y1, x1, y2, x2, p.cy0, p.cy1)) return;
    const int64_t dx = x2 - x1, dy = y2 - y1;
    const bool major_x = std::llabs(dx) > std::llabs(dy);
    const int64_t big = major_x ? std::llabs((int64_t)w) : std::llabs((int64_t)h);
    const int64_t small = major_x ? std::llabs((int64_t)h) : std::llabs((int64_t)w);
    const int64_t length = major_x ? std::llabs(dx) : std::llabs(dy);
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int64_t d = 2 * small - 2 * big + length;
    int64_t px = x1, py = y1;
    const uint32_t pattern = drawing_stipple;
    for (int64_t i = 0; i <= length; i++) {
        // The cut ends are rounded; pixels that still fall outside are skipped.
        if (draw_stipple_step() && draw_pen_inside(p, (int)px, (int)py)) p.plot(p, (int)px, (int)py);
        const bool step_minor = d >= 0;
        d += step_minor ? 2 * (small - big) : 2 * small;
        if (major_x) {
            px += sx;
            if (step_minor) py += sy;
        } else {
            py += sy;
            if (step_minor) px += sx;
        }
    }
    drawing_stipple = pattern;
}
