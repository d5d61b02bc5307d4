// Pixel effects (see effects.h). Each effect is a template over the pixel
// codec of the graph's depth, instantiated for 16 and 32 bits.
#include "assets/effects.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "graphics/bitmap.h"
#include "graphics/pixel_format.h"

namespace {

// Applies grayscale, tint, blur and 3x3 kernel effects to 16- and 32-bit graphs. The public
// functions go through run, which refuses unusable graphs, picks the codec for the depth and calls
// the effect's Op struct; its loops decode with C::get, compute on 0..255 channels and store with
// C::put through Pixels::set. A pixel value of 0 means transparent, and target pixels with that
// value are left alone. Some effects work in place, where the loop order shapes the result, while
// others read a snapshot made by through_copy.
struct Rgba {
    int r, g, b, a;
};

// RGB565; packing never answers 0 (black becomes 1), channels keep their low 8 bits.
struct Codec16 {
    typedef uint16_t Pixel;
    // The low bits are left zero rather than filled, so 0xFFFF decodes to 248, 252, 248. There is
    // no alpha in this format, hence the fixed 255.
    static Rgba get(uint32_t c) { return {(int)((c >> 11) & 31) << 3, (int)((c >> 5) & 63) << 2, (int)(c & 31) << 3, 255}; }
    static Pixel put(int r, int g, int b, int) {
        const uint32_t c = (uint32_t)((r & 0xff) >> 3) << 11 | (uint32_t)((g & 0xff) >> 2) << 5 | (uint32_t)((b & 0xff) >> 3);
        // A result of 0 would turn an opaque black pixel transparent.
        return (Pixel)(c ? c : 1);
    }
};

// ARGB8888; channels keep their low 8 bits.
struct Codec32 {
    typedef uint32_t Pixel;
    static Rgba get(uint32_t c) { return {(int)(c >> 16) & 0xff, (int)(c >> 8) & 0xff, (int)c & 0xff, (int)(c >> 24)}; }
    static Pixel put(int r, int g, int b, int a) {
        return (uint32_t)(a & 0xff) << 24 | (uint32_t)(r & 0xff) << 16 | (uint32_t)(g & 0xff) << 8 | (uint32_t)(b & 0xff);
    }
};

// Pixels of a graph, or of a snapshot of its buffer (same size and pitch).
template <class C>
struct Pixels {
    Graph *g;
    // Either the graph's own buffer or a snapshot; both are walked with g->pitch, so a snapshot
    // must keep the padding of the rows.
    uint8_t *data;
    int w, h;
    typename C::Pixel &at(int x, int y) const {
        return ((typename C::Pixel *)(data + (size_t)y * g->pitch))[x];
    }
    // Marks the graph along with the write, so an effect that finds no pixel to change leaves
    // modified as it was.
    void set(int x, int y, typename C::Pixel v) const {
        at(x, y) = v;
        g->modified = GRAPH_PIXELS_WRITTEN;
    }
};

// The sum is truncated: 100, 150, 200 gives 30 + 88.5 + 22 = 140.5, thus 140.
int luminance(const Rgba &c) { return (int)(0.3 * c.r + 0.59 * c.g + 0.11 * c.b); }

// Channel mask per method: bit 0 red, 1 green, 2 blue.
const int gscale_channels[] = {7, 1, 2, 4, 3, 5, 6};

template <class C>
void grayscale(const Pixels<C> &p, int method) {
    const bool known = method >= 0 && method <= 6;
    const int mask = known ? gscale_channels[method] : 0;
    for (int x = 0; x < p.w; x++)
        for (int y = 0; y < p.h; y++) {
            const uint32_t v = p.at(x, y);
            const Rgba c = C::get(v);
            if (!v || (!c.r && !c.g && !c.b)) continue;
            // An unknown method stores the colour it has just decoded: the value stays the same,
            // but the graph counts as modified.
            if (!known) {
                p.set(x, y, C::put(c.r, c.g, c.b, c.a));
                continue;
            }
            const int l = luminance(c);
            p.set(x, y, C::put(mask & 1 ? l : 0, mask & 2 ? l : 0, mask & 4 ? l : 0, c.a));
        }
}

template <class C>
void rgbscale(const Pixels<C> &p, float fr, float fg, float fb) {
    for (int x = 0; x < p.w; x++)
        for (int y = 0; y < p.h; y++) {
            const uint32_t v = p.at(x, y);
            const Rgba c = C::get(v);
            if (!v || (!c.r && !c.g && !c.b)) continue;
            // All three channels are rebuilt from the brightness, so the old hue is lost: 100 with
            // factors 1, 0.5 and 0 becomes 100, 50, 0.
            const float l = (float)luminance(c);
            p.set(x, y, C::put((int)(fr * l), (int)(fg * l), (int)(fb * l), c.a));
        }
}

// Average over the (2 radius + 1) square around (x, y) inside the graph read
// from `src`, the centre counted twice; transparent pixels count in the
// divisor only.
template <class C>
typename C::Pixel square_average(const Pixels<C> &src, int x, int y, int radius) {
    // Starts at 1 for the centre, which the loop meets again. With radius 1 an inner pixel is
    // divided by 10, and a corner pixel of a larger graph by 5, since only 4 cells lie inside.
    int r = 0, g = 0, b = 0, n = 1;
    const Rgba centre = C::get(src.at(x, y));
    r = centre.r, g = centre.g, b = centre.b;
    for (int sx = x - radius; sx <= x + radius; sx++)
        for (int sy = y - radius; sy <= y + radius; sy++) {
            if (sx < 0 || sy < 0 || sx >= src.w || sy >= src.h) continue;
            n++;
            const uint32_t v = src.at(sx, sy);
            if (!v) continue;
            const Rgba c = C::get(v);
            r += c.r, g += c.g, b += c.b;
        }
    return C::put(r / n, g / n, b / n, centre.a);
}

template <class C>
void blur_normal(const Pixels<C> &p) {
    for (int x = 0; x < p.w; x++)
        for (int y = 0; y < p.h; y++) {
            const uint32_t v = p.at(x, y);
            if (!v) continue;
            const Rgba c = C::get(v);
            // At the left and top edges the neighbour on the other side stands in, or the pixel
            // itself when the graph is one pixel wide or high. Elsewhere the left and upper
            // neighbours have already been blurred by this loop, so changing its order changes the
            // picture.
            const uint32_t lv = p.at(x > 0 ? x - 1 : (p.w > 1 ? 1 : 0), y);
            const uint32_t uv = p.at(x, y > 0 ? y - 1 : (p.h > 1 ? 1 : 0));
            const Rgba l = lv ? C::get(lv) : Rgba{0, 0, 0, 0}, u = uv ? C::get(uv) : Rgba{0, 0, 0, 0};
            // The divisor stays 3 when a neighbour is transparent, so such a neighbour darkens the
            // pixel.
            p.set(x, y, C::put((c.r + l.r + u.r) / 3, (c.g + l.g + u.g) / 3, (c.b + l.b + u.b) / 3, c.a));
        }
}

// When dst and src are the same buffer, later averages take in pixels already blurred; with a
// snapshot as src each average sees the old picture only.
template <class C>
void blur_square(const Pixels<C> &dst, const Pixels<C> &src, int radius) {
    for (int x = 0; x < dst.w; x++)
        for (int y = 0; y < dst.h; y++)
            if (src.at(x, y)) dst.set(x, y, square_average(src, x, y, radius));
}

// Repeats the border row or column for neighbours that fall outside the graph.
int clamp_index(int v, int n) { return v < 0 ? 0 : v >= n ? n - 1 : v; }
int clamp_channel(float v) {
    const int i = (int)v;
    return i >= 256 ? 255 : i < 0 ? 0 : i;
}

// Weighs the 3x3 neighbourhood with k[0] to k[8], row by row from the top, and multiplies the sums
// by scale. The alpha is that of the source pixel.
template <class C>
typename C::Pixel filter_pixel(const Pixels<C> &src, int x, int y, const int32_t *k, float scale) {
    float sum[3] = {0, 0, 0};
    auto add = [&](const Rgba &c, int weight) {
        sum[0] += (float)(c.r * weight), sum[1] += (float)(c.g * weight), sum[2] += (float)(c.b * weight);
    };
    const int cols[3] = {clamp_index(x - 1, src.w), x, clamp_index(x + 1, src.w)};
    for (int r = 0; r < 3; r++) {
        const int sy = clamp_index(y - 1 + r, src.h);
        const int32_t *w = k + 3 * r;
        // Holds the last opaque colour met in this row and takes the place of transparent cells to
        // its right. With weights 1, 2, 1 and only the left cell opaque, that colour counts 4
        // times; a transparent left cell adds nothing.
        Rgba current{0, 0, 0, 0};
        if (const uint32_t v = src.at(cols[0], sy)) add(current = C::get(v), w[0]);
        if (const uint32_t v = src.at(cols[1], sy)) current = C::get(v);
        add(current, w[1]);
        const uint32_t rv = src.at(cols[2], sy);
        add(rv ? C::get(rv) : current, w[2]);
    }
    const int r = clamp_channel(sum[0] * scale), g = clamp_channel(sum[1] * scale), b = clamp_channel(sum[2] * scale);
    // An all-black result becomes transparent, bypassing C::put, which would give 1 at 16 bits.
    if (!r && !g && !b) return 0;
    return C::put(r, g, b, C::get(src.at(x, y)).a);
}

template <class C>
void filter(const Pixels<C> &dst, const Pixels<C> &src, const int32_t *k) {
    // k[9] is the divisor of the kernel and must not be 0; gr_effect_filter turns that case away
    // beforehand.
    const float scale = 1.0f / (float)k[9];
    for (int x = 0; x < dst.w; x++)
        for (int y = 0; y < dst.h; y++)
            if (src.at(x, y)) dst.set(x, y, filter_pixel(src, x, y, k, scale));
}

bool usable(const Graph *g) {
    // Only these two depths have a codec; run relies on this when it takes anything but 16 as 32.
    return g && g->data && g->format && (g->format->depth == 16 || g->format->depth == 32);
}

// Runs op<Codec>(pixels) for the graph's depth and marks the textures stale.
template <template <class> class Op, class... A>
bool run(Graph *g, A... args) {
    if (!usable(g)) return false;
    uint8_t *d = (uint8_t *)g->data;
    if (g->format->depth == 16) Op<Codec16>::go(Pixels<Codec16>{g, d, (int)g->width, (int)g->height}, args...);
    else Op<Codec32>::go(Pixels<Codec32>{g, d, (int)g->width, (int)g->height}, args...);
    // Set once the effect has run, whether or not it changed a pixel.
    g->texture_stale = 1;
    return true;
}

// Effects that compute every pixel from the pixels as they were: they read
// a snapshot of the buffer and write the graph (nothing changes when no
// snapshot can be made).
template <class C, class F>
void through_copy(const Pixels<C> &p, F op) {
    // Counts whole rows with their padding, so that at() finds the same offsets in the copy.
    const size_t bytes = (size_t)p.g->height * p.g->pitch;
    std::unique_ptr<uint8_t[]> snapshot(new (std::nothrow) uint8_t[bytes]);
    if (!snapshot) return;
    std::memcpy(snapshot.get(), p.data, bytes);
    // The first argument is written and the second only read; the copy is released when this
    // function returns.
    op(p, Pixels<C>{p.g, snapshot.get(), p.w, p.h});
}

template <class C> struct GrayOp { static void go(const Pixels<C> &p, int m) { grayscale(p, m); } };
template <class C> struct TintOp {
    static void go(const Pixels<C> &p, float r, float g, float b) { rgbscale(p, r, g, b); }
};
template <class C> struct BlurOp {
    static void go(const Pixels<C> &p, int mode) {
        switch (mode) {
        case BLUR_NORMAL: blur_normal(p); break;
        // The graph is both source and target here, unlike BLUR_5X5_MAP, which has the same radius
        // as BLUR_5X5 but reads a snapshot. A mode without a case changes no pixel.
        case BLUR_3X3: blur_square(p, p, 1); break;
        case BLUR_5X5: blur_square(p, p, 2); break;
        case BLUR_5X5_MAP:
            through_copy(p, [](const Pixels<C> &d, const Pixels<C> &s) { blur_square(d, s, 2); });
            break;
        }
    }
};
template <class C> struct FilterOp {
    static void go(const Pixels<C> &p, const int32_t *k) {
        through_copy(p, [k](const Pixels<C> &d, const Pixels<C> &s) { filter(d, s, k); });
    }
};

}  // namespace

bool gr_effect_grayscale(Graph *g, int method) { return run<GrayOp>(g, method); }
bool gr_effect_rgbscale(Graph *g, float r, float gr, float b) { return run<TintOp>(g, r, gr, b); }
bool gr_effect_blur(Graph *g, int mode) { return run<BlurOp>(g, mode); }
bool gr_effect_filter(Graph *g, const int32_t kernel[10]) {
    // Tested here as well as in run, so that an unusable graph gives false even with a zero
    // divisor.
    if (!usable(g)) return false;
    // A zero divisor counts as success and leaves the graph, its marks and its textures untouched.
    if (kernel[9] == 0) return true;
    return run<FilterOp>(g, kernel);
}
