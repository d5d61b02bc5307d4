// Corners of a transformed graph, its bounding box, and the software
// rotated/scaled draw: the transformed rectangle is scanned row by row
// between two chains of edges, each span sampling the source (nearest
// pixel) in 16.16 fixed point through the chosen span loop.
//
// Source coordinates are kept inside the source on every span, so no
// rounding of the edge walk can read outside it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "graphics/bitmap.h"
#include "graphics/blit.h"
#include "graphics/blit_loops.h"
#include "graphics/pixel_format.h"
#include "graphics/region.h"

namespace {

// A corner in thousandths of a pixel with the source point drawn there.
struct Corner {
    int64_t x, y;
    double u, v;
};

int64_t to_i64(double v) {
    constexpr double lim = 4.0e18;
    if (!(v == v)) return 0;
    return (int64_t)std::clamp(v, -lim, lim);
}

// Screen corners (thousandths, floats) in the order top-left, top-right,
// bottom-left, bottom-right of the untransformed graph, and whether the
// mirroring swaps the source's columns / rows.
void transform_corners(const Graph *g, int x, int y, int flags, int angle, int size_x, int size_y,
                       double out[4][2], bool *swap_u, bool *swap_v) {
    double w = g->width, h = g->height, cx, cy;
    if (g->cpoint_count && !(g->cpoints[0].x == CPOINT_UNDEFINED && g->cpoints[0].y == CPOINT_UNDEFINED)) {
        cx = g->cpoints[0].x, cy = g->cpoints[0].y;
    } else {
        cx = w * 0.5, cy = h * 0.5;
    }
    double theta = angle;
    *swap_u = *swap_v = false;
    if (flags & B_HMIRROR) {
        if (angle != 0) theta = 180000.0 - angle, cy = h - 1 - cy, *swap_v = true;
        else cx = w - 1 - cx, *swap_u = true;
    }
    if (flags & B_VMIRROR) {
        if (angle != 0) theta = 180000.0 - theta, cx = w - 1 - cx, *swap_u = !*swap_u;
        else cy = h - 1 - cy, *swap_v = !*swap_v;
    }
    const double off[4][2] = {{-cx, -cy}, {w - cx, -cy}, {-cx, h - cy}, {w - cx, h - cy}};
    if (size_x == 100 && size_y == 100 && theta == 0) {
        for (int i = 0; i < 4; i++) out[i][0] = (x + off[i][0]) * 1000.0, out[i][1] = (y + off[i][1]) * 1000.0;
        return;
    }
    double sx = std::max(size_x, 0) * 0.01, sy = std::max(size_y, 0) * 0.01;
    double r = -theta * M_PI / 180000.0, c = std::cos(r), s = std::sin(r);
    for (int i = 0; i < 4; i++) {
        double dx = off[i][0] * sx, dy = off[i][1] * sy;
        out[i][0] = (x + dx * c - dy * s) * 1000.0;
        out[i][1] = (y + dx * s + dy * c) * 1000.0;
    }
}

// The last interpolation a / b of a row loop: both sides of an unturned
// draw interpolate the same numbers on every row, and every row of it the
// same span, so the second division is answered from here. Exact: the same
// operands give the same quotient.
struct Quotient {
    double num = 0, den = 0, out = 0;
    double of(double a, double b) {
        if (a != num || b != den) num = a, den = b, out = a / b;
        return out;
    }
};

// One edge of a chain, walked a row at a time.
struct Edge {
    const Corner *a, *b;
    int64_t n;   // rows covered
    void at(int64_t k, int64_t *x, double *u, double *v, Quotient &q) const {
        if (n == 0) {
            *x = a->x / 1000, *u = a->u, *v = a->v;
            return;
        }
        k = std::min(k, n);
        const int64_t dx = (b->x - a->x) / 1000;
        // Narrow products (every on-screen edge) divide in 64 bits; edges
        // along an axis (every unturned draw) need no division at all.
        const bool narrow = k < (INT64_C(1) << 31) && dx < (INT64_C(1) << 31) && dx > -(INT64_C(1) << 31);
        *x = a->x / 1000 + (dx == 0 ? 0 : narrow ? k * dx / n : (int64_t)((__int128)k * dx / n));
        *u = b->u == a->u ? a->u : a->u + q.of(k * (b->u - a->u), (double)n);
        *v = b->v == a->v ? a->v : a->v + q.of(k * (b->v - a->v), (double)n);
    }
};

// The corners from the top corner to the bottom corner along one side of
// the quadrilateral (1 to 3 edges); a row past an edge's rows continues on
// the next edge, and the last edge stays at its end.
struct Chain {
    Edge edges[3];
    int count;
    void at(int64_t k, int64_t *x, double *u, double *v, Quotient &q) const {
        int i = 0;
        while (i < count - 1 && k >= edges[i].n) k -= edges[i].n, i++;
        edges[i].at(k, x, u, v, q);
    }
};

// Walks the cycle from index `from` to `to` in direction `dir` (+1 / -1).
Chain make_chain(const Corner *const cycle[4], int from, int to, int dir) {
    Chain c{};
    for (int i = from; i != to; i = (i + dir + 4) % 4) {
        const Corner *a = cycle[i], *b = cycle[(i + dir + 4) % 4];
        c.edges[c.count++] = {a, b, (b->y - a->y) / 1000};
    }
    return c;
}

// True when m lies left of the line from a to b (rows growing downwards).
bool left_of(const Corner &a, const Corner &b, const Corner &m) {
    __int128 lhs = (__int128)(m.x - a.x) * (b.y - a.y), rhs = (__int128)(b.x - a.x) * (m.y - a.y);
    return lhs < rhs;
}

bool above(const Corner *a, const Corner *b) { return a->y != b->y ? a->y < b->y : a->x < b->x; }

}  // namespace

void gr_get_bbox(Region *out, const Region *, int x, int y, int flags, int angle, int size_x, int size_y,
                 Graph *graph) {
    if (!out || !graph) return;
    double c[4][2];
    bool su, sv;
    transform_corners(graph, x, y, flags, angle, size_x, size_y, c, &su, &sv);
    double x0 = c[0][0], x1 = c[0][0], y0 = c[0][1], y1 = c[0][1];
    for (int i = 1; i < 4; i++) {
        x0 = std::min(x0, c[i][0]), x1 = std::max(x1, c[i][0]);
        y0 = std::min(y0, c[i][1]), y1 = std::max(y1, c[i][1]);
    }
    auto px = [](double v) { return (int32_t)std::clamp<int64_t>(to_i64(v) / 1000, INT32_MIN, INT32_MAX); };
    *out = {px(x0), px(y0), px(x1), px(y1)};
}

void blit_rotated_soft(Graph *dest, const Region *clip, int x, int y, int flags, int angle, int size_x,
                       int size_y, Graph *graph) {
    BlitJob job;
    if (!blit_prepare(&job, dest, clip, flags, graph)) return;
    if (graph->width >= 32768 || graph->height >= 32768) return;  // beyond 16.16 source coordinates
    double c[4][2];
    bool swap_u, swap_v;
    transform_corners(graph, x, y, flags, angle, size_x, size_y, c, &swap_u, &swap_v);
    double w = graph->width, h = graph->height, iu = 0.5 / size_x, iv = 0.5 / size_y;
    double ul = swap_u ? w - iu : iu, ur = swap_u ? iu : w - iu;
    double vt = swap_v ? h - iv : iv, vb = swap_v ? iv : h - iv;
    Corner k[4] = {{to_i64(c[0][0]), to_i64(c[0][1]), ul, vt}, {to_i64(c[1][0]), to_i64(c[1][1]), ur, vt},
                   {to_i64(c[2][0]), to_i64(c[2][1]), ul, vb}, {to_i64(c[3][0]), to_i64(c[3][1]), ur, vb}};
    // The quadrilateral's corners in cyclic order; the chains run both ways
    // round it from the top corner (smallest y, then x) to the bottom one.
    const Corner *cycle[4] = {&k[0], &k[1], &k[3], &k[2]};
    int t = 0, b = 0;
    for (int i = 1; i < 4; i++) {
        if (above(cycle[i], cycle[t])) t = i;
        if (above(cycle[b], cycle[i])) b = i;
    }
    int64_t top = cycle[t]->y / 1000, bottom = cycle[b]->y / 1000;
    if (top >= bottom) return;
    Chain fwd = make_chain(cycle, t, b, 1), back = make_chain(cycle, t, b, -1);
    // The forward chain is the left one when its first turn lies left of the
    // top-bottom line, or the backward chain's lies right of it.
    const Corner &ct = *cycle[t], &cb = *cycle[b];
    bool fwd_left = fwd.count > 1 ? left_of(ct, cb, *fwd.edges[0].b)
                                  : back.count > 1 && !left_of(ct, cb, *back.edges[0].b);
    const Chain &lc = fwd_left ? fwd : back, &rc = fwd_left ? back : fwd;

    const double lo = 1.0 / 65536;
    const int bpp = dest->format->depth / 8;
    int64_t from = std::max<int64_t>(top, job.y0), to = std::min<int64_t>(bottom - 1, job.y1);
    Quotient q, qu, qv;
    // An unturned draw (an axis-aligned rectangle, its left chain the edge
    // from the top-left to the bottom-left corner) gives every row the span
    // of the first one but for the row and v, which the left edge's
    // interpolation gives as it gives it on the general path.
    const bool axis = k[0].y == k[1].y && k[2].y == k[3].y && k[0].x == k[2].x && k[1].x == k[3].x &&
                      k[0].x < k[1].x && k[0].y < k[2].y;
    const int64_t axis_rows = (k[2].y - k[0].y) / 1000;
    bool have_first = false;
    BlitSpan first{};
    // Rows are set up a batch at a time and then drawn, so that the
    // arithmetic of consecutive rows overlaps.
    constexpr int BATCH = 64;
    BlitSpan spans[BATCH];
    int ready = 0;
    for (int64_t row = from; row <= to; row++) {
        if (ready == BATCH) {
            for (int i = 0; i < ready; i++) job.loops->span(spans[i], job.state);
            ready = 0;
        }
        if (axis && have_first) {
            const int64_t kk = std::min(row - top, axis_rows);
            double v = vb == vt ? vt : vt + q.of(kk * (vb - vt), (double)axis_rows);
            BlitSpan &span = spans[ready++];
            span = first;
            span.dst = first.dst + (row - from) * dest->pitch;
            span.v = (int32_t)(std::clamp(v, lo, h - lo) * 65536);
            continue;
        }
        int64_t l, r;
        double lu, lv, ru, rv;
        lc.at(row - top, &l, &lu, &lv, q);
        rc.at(row - top, &r, &ru, &rv, q);
        if (l < job.x0 && l < r) {
            double t = (double)(job.x0 - l) / (double)(r - l);
            lu += t * (ru - lu), lv += t * (rv - lv), l = job.x0;
        }
        if (r > job.x1 && l < r) {
            double t = (double)(r - job.x1) / (double)(r - l);
            ru += t * (lu - ru), rv += t * (lv - rv), r = job.x1;
        }
        if (!(l < r)) continue;
        lu = std::clamp(lu, lo, w - lo), ru = std::clamp(ru, lo, w - lo);
        lv = std::clamp(lv, lo, h - lo), rv = std::clamp(rv, lo, h - lo);
        BlitSpan &span = spans[ready++];
        span.dst = (uint8_t *)dest->data + row * dest->pitch + l * bpp;
        span.src = job.src;
        span.spitch = graph->pitch;
        span.swidth = (int32_t)graph->width;
        span.count = (int32_t)(r - l + 1);
        span.u = (int32_t)(lu * 65536), span.v = (int32_t)(lv * 65536);
        span.du = ru == lu ? 0 : (int32_t)qu.of((ru - lu) * 65536, (double)(r - l));
        span.dv = rv == lv ? 0 : (int32_t)qv.of((rv - lv) * 65536, (double)(r - l));
        if (row == from) first = span, have_first = true;
    }
    for (int i = 0; i < ready; i++) job.loops->span(spans[i], job.state);
    blit_mark_written(dest);
}
