// Rectangles, boxes, circles and cubic curves (see draw.h).
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "assets/draw.h"
#include "assets/draw_pen.h"

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

// Solid span of row y from x0 to x1 (x0 <= x1), clipped.
void span_clipped(const DrawPen &p, int64_t x0, int64_t x1, int64_t y) {
    if (y < p.cy0 || y > p.cy1) return;
    x0 = std::max<int64_t>(x0, p.cx0), x1 = std::min<int64_t>(x1, p.cx1);
    if (x0 <= x1) p.span(p, (int)x0, (int)x1, (int)y);
}

void plot_clipped(const DrawPen &p, int64_t x, int64_t y) {
    if (x >= p.cx0 && x <= p.cx1 && y >= p.cy0 && y <= p.cy1) p.plot(p, (int)x, (int)y);
}

// The distinct points (cx +- a, cy +- b) and (cx +- b, cy +- a) of one step.
void plot_octants(const DrawPen &p, int64_t cx, int64_t cy, int a, int b) {
    const int64_t pts[8][2] = {{a, b}, {-a, b}, {a, -b}, {-a, -b}, {b, a}, {-b, a}, {b, -a}, {-b, -a}};
    for (int i = 0; i < 8; i++) {
        bool seen = false;
        for (int j = 0; j < i && !seen; j++) seen = pts[j][0] == pts[i][0] && pts[j][1] == pts[i][1];
        if (!seen) plot_clipped(p, cx + pts[i][0], cy + pts[i][1]);
    }
}

// Rows cy + dy and cy - dy (one row when dy is 0), columns cx - half .. cx + half.
void span_pair(const DrawPen &p, int64_t cx, int64_t cy, int dy, int half) {
    span_clipped(p, cx - half, cx + half, cy + dy);
    if (dy) span_clipped(p, cx - half, cx + half, cy - dy);
}

// Whether a circle of radius r around (cx, cy) can touch the clip.
bool circle_visible(const DrawPen &p, int64_t cx, int64_t cy, int r) {
    return r >= 0 && cx + r >= p.cx0 && cx - r <= p.cx1 && cy + r >= p.cy0 && cy - r <= p.cy1;
}

// Whether the whole clip lies at least one pixel inside the circle: then no
// outline pixel can touch it and the disc covers all of it.
bool clip_inside_circle(const DrawPen &p, int64_t cx, int64_t cy, int r) {
    const double fx = (double)std::max(std::llabs(p.cx0 - cx), std::llabs(p.cx1 - cx));
    const double fy = (double)std::max(std::llabs(p.cy0 - cy), std::llabs(p.cy1 - cy));
    return fx * fx + fy * fy < ((double)r - 1) * ((double)r - 1) && r > 1;
}

int16_t to16(float v) {
    const float c = std::clamp(v, -2147483648.0f, 2147483520.0f);
    return (int16_t)(int32_t)c;
}

}  // namespace

// Ends beyond the int range lie off every graph; clamping them keeps the
// pixels each edge covers on the graph.
int clamp_int(int64_t v) { return (int)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); }

void draw_rectangle(Graph *graph, const Region *clip, int x, int y, int w, int h) {
    const uint32_t pattern = drawing_stipple;
    const int64_t e = (int64_t)w - sign(w), x2 = (int64_t)x + w, y2 = (int64_t)y + h;
    draw_hline(graph, clip, x, y, clamp_int(e));
    if (h != 0) {
        draw_vline(graph, clip, clamp_int(x2), y, clamp_int((int64_t)h - sign(h)));
        if (w != 0) {
            draw_hline(graph, clip, clamp_int(x2), clamp_int(y2), clamp_int(-e));
            draw_vline(graph, clip, x, clamp_int(y2), clamp_int((int64_t)sign(h) - h));
        }
    }
    drawing_stipple = pattern;
}

void draw_box(Graph *graph, const Region *clip, int x, int y, int w, int h) {
    DrawPen p;
    if (!draw_pen_open(&p, graph, clip)) return;
    const int64_t x2 = (int64_t)x + w, y2 = (int64_t)y + h;
    const int64_t top = std::max<int64_t>(std::min<int64_t>(y, y2), p.cy0);
    const int64_t bottom = std::min<int64_t>(std::max<int64_t>(y, y2), p.cy1);
    for (int64_t row = top; row <= bottom; row++) span_clipped(p, std::min<int64_t>(x, x2), std::max<int64_t>(x, x2), row);
}

void draw_circle(Graph *graph, const Region *clip, int cx, int cy, int r) {
    DrawPen p;
    if (!draw_pen_open(&p, graph, clip) || !circle_visible(p, cx, cy, r) || clip_inside_circle(p, cx, cy, r)) return;
    const uint32_t pattern = drawing_stipple;
    int x = 0, y = r;
    int64_t d = 1 - (int64_t)r;
    while (x <= y) {
        if (draw_stipple_step()) plot_octants(p, cx, cy, x, y);
        if (d < 0) d += 2 * (int64_t)x + 3;
        else d += 2 * ((int64_t)x - y) + 5, y--;
        x++;
    }
    drawing_stipple = pattern;
}

// Rows near the centre (offset x, half-width y) come once per step; the outer
// rows (offset y) are drawn when y is about to change, with the widest x.
// The row where x meets y belongs to the outer set only.
void draw_fcircle(Graph *graph, const Region *clip, int cx, int cy, int r) {
    DrawPen p;
    if (!draw_pen_open(&p, graph, clip) || !circle_visible(p, cx, cy, r)) return;
    if (clip_inside_circle(p, cx, cy, r)) {
        for (int row = p.cy0; row <= p.cy1; row++) p.span(p, p.cx0, p.cx1, row);
        return;
    }
    int x = 0, y = r;
    int64_t d = 1 - (int64_t)r;
    while (x <= y) {
        if (x != y) span_pair(p, cx, cy, x, y);
        int ny = y;
        if (d < 0) d += 2 * (int64_t)x + 3;
        else d += 2 * ((int64_t)x - y) + 5, ny--;
        const int nx = x + 1;
        if (ny != y || nx > ny) span_pair(p, cx, cy, y, x);
        x = nx, y = ny;
    }
}

// Forward differencing in single precision over 2^level steps.
void draw_bezier(Graph *graph, const Region *clip, int x1, int y1, int x2, int y2, int x3, int y3,
                 int x4, int y4, int level) {
    if (!graph) return;
    const int k = std::clamp(level, 1, 15);
    const int n = 1 << k;
    const float s = 1.0f / (float)n, s2 = s * s, s3 = s2 * s;
    const float P[2][4] = {{(float)x1, (float)x2, (float)x3, (float)x4}, {(float)y1, (float)y2, (float)y3, (float)y4}};
    float pt[2], d1[2], d2[2], d3[2];
    for (int a = 0; a < 2; a++) {
        const float a3 = -P[a][0] + 3 * P[a][1] - 3 * P[a][2] + P[a][3];
        const float a2 = 3 * P[a][0] - 6 * P[a][1] + 3 * P[a][2];
        const float a1 = 3 * P[a][1] - 3 * P[a][0];
        pt[a] = P[a][0];
        d1[a] = a1 * s + a2 * s2 + a3 * s3;
        d2[a] = 2 * a2 * s2 + 6 * a3 * s3;
        d3[a] = 6 * a3 * s3;
    }
    int px = to16(pt[0]), py = to16(pt[1]);
    for (int i = 0; i < n; i++) {
        for (int a = 0; a < 2; a++) pt[a] += d1[a], d1[a] += d2[a], d2[a] += d3[a];
        const int nx = to16(pt[0]), ny = to16(pt[1]);
        if (nx != px || ny != py) {
            draw_line(graph, clip, px, py, nx - px, ny - py);
            px = nx, py = ny;
        }
    }
}
