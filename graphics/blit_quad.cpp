// Pixel quads of a rotated copy: the clip's corners are mapped back into
// the graph to find the pixels that can show; each becomes a convex
// polygon cut to the clip (Sutherland-Hodgman) and a triangle fan.
#include "graphics/blit_quad.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/pixel_format.h"

namespace {

constexpr int MAX_CLIPPED = 8;   // a convex quad cut by four sides

struct Point {
    double x, y;
};

// Keeps the part of `in` where side(p) >= 0.
template <class Side> int clip_side(const Point *in, int n, Point *out, Side side) {
    int m = 0;
    for (int i = 0; i < n; i++) {
        const Point &a = in[i], &b = in[(i + 1) % n];
        double da = side(a), db = side(b);
        if (da >= 0) out[m++] = a;
        if ((da >= 0) != (db >= 0)) {
            double t = da / (da - db);
            out[m++] = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        }
    }
    return m;
}

// Rect-local coordinates (0..w, 0..h) to the screen and back.
struct Transform {
    double ox, oy, cx, cy, cs, sn;
    explicit Transform(const QuadCopy &c) {
        double r = c.angle * M_PI / 180.0;
        ox = c.x + c.cx, oy = c.y + c.cy, cx = c.cx, cy = c.cy, cs = std::cos(r), sn = std::sin(r);
    }
    Point to_screen(double lx, double ly) const {
        double px = lx - cx, py = ly - cy;
        return {ox + px * cs - py * sn, oy + px * sn + py * cs};
    }
    Point to_local(double sx, double sy) const {
        double dx = sx - ox, dy = sy - oy;
        return {dx * cs + dy * sn + cx, -dx * sn + dy * cs + cy};
    }
};

// The colour a graph pixel has in its texture (16-bit 0 is transparent),
// modulated.
SDL_Color pixel_colour(const Graph *g, int x, int y, SDL_Color mod) {
    const uint8_t *row = (const uint8_t *)g->data + (size_t)y * g->pitch;
    uint32_t c;
    if (g->format->depth == 32) {
        c = ((const uint32_t *)row)[x];
    } else {
        uint32_t p = ((const uint16_t *)row)[x];
        c = p ? 0xff000000u | (p & 0xf800) << 8 | (p & 0x07e0) << 5 | (p & 0x1f) << 3 : 0;
    }
    auto m = [](uint32_t v, uint8_t k) { return (uint8_t)((v & 0xff) * k / 255); };
    return {m(c >> 16, mod.r), m(c >> 8, mod.g), m(c, mod.b), m(c >> 24, mod.a)};
}

}  // namespace

int gr_quad_draw_pixels(SDL_Renderer *renderer, const Graph *graph, const QuadCopy &c, const SDL_Rect &clip,
                        SDL_Color modulation, SDL_BlendMode mode) {
    if (!graph->data || !graph->format || (graph->format->depth != 16 && graph->format->depth != 32)) return 0;
    const int tex_w = (int)graph->width, tex_h = (int)graph->height;
    if (tex_w <= 0 || tex_h <= 0 || !(c.w > 0) || !(c.h > 0) || clip.w <= 0 || clip.h <= 0) return 0;
    const Transform t(c);
    const double sx = c.w / tex_w, sy = c.h / tex_h;
    // One pixel of margin: the renderer's own clip decides the edge pixels.
    const double x0 = clip.x - 1.0, y0 = clip.y - 1.0, x1 = clip.x + clip.w + 1.0, y1 = clip.y + clip.h + 1.0;
    double lo_x = INFINITY, hi_x = -INFINITY, lo_y = INFINITY, hi_y = -INFINITY;
    for (Point p : {Point{x0, y0}, Point{x1, y0}, Point{x0, y1}, Point{x1, y1}}) {
        Point l = t.to_local(p.x, p.y);
        lo_x = std::min(lo_x, l.x / sx), hi_x = std::max(hi_x, l.x / sx);
        lo_y = std::min(lo_y, l.y / sy), hi_y = std::max(hi_y, l.y / sy);
    }
    // Columns and rows of the copy (before flipping) that can show.
    const int c0 = (int)std::clamp(std::floor(lo_x), 0.0, (double)tex_w), c1 = (int)std::clamp(std::ceil(hi_x), 0.0, (double)tex_w);
    const int r0 = (int)std::clamp(std::floor(lo_y), 0.0, (double)tex_h), r1 = (int)std::clamp(std::ceil(hi_y), 0.0, (double)tex_h);
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    for (int row = r0; row < r1; row++)
        for (int col = c0; col < c1; col++) {
            Point a[MAX_CLIPPED], b[MAX_CLIPPED];
            a[0] = t.to_screen(col * sx, row * sy), a[1] = t.to_screen((col + 1) * sx, row * sy);
            a[2] = t.to_screen((col + 1) * sx, (row + 1) * sy), a[3] = t.to_screen(col * sx, (row + 1) * sy);
            int n = clip_side(a, 4, b, [&](const Point &p) { return p.x - x0; });
            n = clip_side(b, n, a, [&](const Point &p) { return x1 - p.x; });
            n = clip_side(a, n, b, [&](const Point &p) { return p.y - y0; });
            n = clip_side(b, n, a, [&](const Point &p) { return y1 - p.y; });
            if (n < 3) continue;
            int u = c.flip & SDL_FLIP_HORIZONTAL ? tex_w - 1 - col : col;
            int v = c.flip & SDL_FLIP_VERTICAL ? tex_h - 1 - row : row;
            SDL_Color colour = pixel_colour(graph, u, v, modulation);
            int first = (int)verts.size();
            for (int i = 0; i < n; i++) verts.push_back({{(float)a[i].x, (float)a[i].y}, colour, {0, 0}});
            for (int i = 1; i + 1 < n; i++) indices.insert(indices.end(), {first, first + i, first + i + 1});
        }
    if (indices.empty()) return 0;
    SDL_BlendMode old = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer, &old);
    SDL_SetRenderDrawBlendMode(renderer, mode);
    int r = SDL_RenderGeometry(renderer, nullptr, verts.data(), (int)verts.size(), indices.data(), (int)indices.size());
    SDL_SetRenderDrawBlendMode(renderer, old);
    return r;
}
