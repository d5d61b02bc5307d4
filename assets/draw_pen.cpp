// Pixel routines of the drawing pen, one set per depth and alpha mode (see
// draw_pen.h). The routines never test the depth or the alpha: the pen holds
// the set chosen for the graph when it was opened.
#include "assets/draw_pen.h"

#include <algorithm>
#include <cstddef>

#include "graphics/alpha_tables.h"
#include "graphics/bitmap.h"
#include "graphics/colour.h"
#include "graphics/grlib.h"
#include "graphics/pixel_format.h"
#include "graphics/region.h"

// Fills a DrawPen with a clip, a colour and the two routines that suit the graph's depth and
// alpha, and holds those routines. They check no bounds, so callers clip first and use the pen
// only after draw_pen_open has returned true. Colour, alpha and tables are taken over at opening,
// so later changes to those globals do not choose different routines for an open pen. The stipple
// pattern is separate: it lives in this global and is not consulted by the routines.
uint32_t drawing_stipple = 0xFFFFFFFFu;

namespace {

template <class T>
T *row(const DrawPen &p, int y) {
    return (T *)((uint8_t *)p.graph->data + (size_t)y * p.graph->pitch);
}

// 1-bit: a non-zero colour sets the bit, zero clears it; alpha is ignored.
void plot1(const DrawPen &p, int x, int y) {
    uint8_t *r = row<uint8_t>(p, y);
    // The leftmost pixel is the highest bit: x = 10 lies in byte 1 with mask 0x80 >> 2 = 0x20.
    const uint8_t mask = (uint8_t)(0x80 >> (x & 7));
    if (p.colour) r[x / 8] |= mask;
    else r[x / 8] &= (uint8_t)~mask;
}
void span1(const DrawPen &p, int x0, int x1, int y) {
    for (int x = x0; x <= x1; x++) plot1(p, x, y);
}

void plot8(const DrawPen &p, int x, int y) { row<uint8_t>(p, y)[x] = (uint8_t)p.colour; }
void span8(const DrawPen &p, int x0, int x1, int y) {
    std::fill_n(row<uint8_t>(p, y) + x0, x1 - x0 + 1, (uint8_t)p.colour);
}
void plot8a(const DrawPen &p, int x, int y) {
    uint8_t *d = row<uint8_t>(p, y) + x;
    *d = p.alpha8[(p.colour & 0xff) * 256 + *d];
}
void span8a(const DrawPen &p, int x0, int x1, int y) {
    uint8_t *d = row<uint8_t>(p, y);
    // The table has 256 entries per drawing colour, indexed by the old pixel; colour 3 starts at
    // entry 768.
    const uint8_t *t = p.alpha8 + (p.colour & 0xff) * 256;
    for (int x = x0; x <= x1; x++) d[x] = t[d[x]];
}

void plot16(const DrawPen &p, int x, int y) { row<uint16_t>(p, y)[x] = (uint16_t)p.colour; }
void span16(const DrawPen &p, int x0, int x1, int y) {
    std::fill_n(row<uint16_t>(p, y) + x0, x1 - x0 + 1, (uint16_t)p.colour);
}
void plot16a(const DrawPen &p, int x, int y) {
    uint16_t *d = row<uint16_t>(p, y) + x;
    *d = (uint16_t)(p.colour16_alpha + p.alpha16[*d]);
}
void span16a(const DrawPen &p, int x0, int x1, int y) {
    uint16_t *d = row<uint16_t>(p, y);
    // The drawing colour was scaled when the pen was opened, so each pixel costs one lookup and
    // one addition.
    for (int x = x0; x <= x1; x++) d[x] = (uint16_t)(p.colour16_alpha + p.alpha16[d[x]]);
}

void plot32(const DrawPen &p, int x, int y) { row<uint32_t>(p, y)[x] = p.colour; }
void span32(const DrawPen &p, int x0, int x1, int y) {
    std::fill_n(row<uint32_t>(p, y) + x0, x1 - x0 + 1, p.colour);
}
// Translucent 32-bit: c = alpha x colour alpha / 255 becomes the pixel's
// alpha and weighs the colour against the old channels (divided by 256).
uint32_t mix32(uint32_t old, uint32_t colour, uint32_t c) {
    // The old alpha is dropped. With c = 128, a colour channel of 200 over 100 gives (25600 +
    // 12700) / 256 = 149. The weights add up to 255 but the divisor is 256, so 255 over 255 gives
    // 254.
    uint32_t out = c << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = (colour >> shift) & 0xff, d = (old >> shift) & 0xff;
        out |= ((s * c + d * (255 - c)) / 256) << shift;
    }
    return out;
}
void plot32a(const DrawPen &p, int x, int y) {
    uint32_t *d = row<uint32_t>(p, y) + x;
    *d = mix32(*d, p.colour, p.mix_c);
}
void span32a(const DrawPen &p, int x0, int x1, int y) {
    uint32_t *d = row<uint32_t>(p, y);
    for (int x = x0; x <= x1; x++) d[x] = mix32(d[x], p.colour, p.mix_c);
}

struct PenOps {
    int depth;
    DrawPlotFunc plot, plot_alpha;
    DrawSpanFunc span, span_alpha;
};
const PenOps pen_ops[] = {
    {1, plot1, plot1, span1, span1},
    {8, plot8, plot8a, span8, span8a},
    {16, plot16, plot16a, span16, span16a},
    {32, plot32, plot32a, span32, span32a},
};

}  // namespace

bool draw_pen_open(DrawPen *p, Graph *g, const Region *clip) {
    if (!g) g = scrbitmap;
    if (!g || !g->data || !g->format) return false;
    const PenOps *ops = nullptr;
    for (const PenOps &o : pen_ops)
        if (o.depth == g->format->depth) ops = &o;
    // A depth without a row in pen_ops cannot be drawn into; the graph is left unmarked.
    if (!ops) return false;
    p->graph = g;
    p->cx0 = 0, p->cy0 = 0, p->cx1 = (int)g->width - 1, p->cy1 = (int)g->height - 1;
    if (clip) {
        // A region whose end lies before its start is its end column / row.
        p->cx0 = std::max(p->cx0, clip->x2 < clip->x ? clip->x2 : clip->x);
        // With y = 10 and y2 = 5 both limits become 5 on a graph tall enough, which leaves one
        // row.
        p->cy0 = std::max(p->cy0, clip->y2 < clip->y ? clip->y2 : clip->y);
        p->cx1 = std::min(p->cx1, clip->x2);
        p->cy1 = std::min(p->cy1, clip->y2);
    }
    const int depth = ops->depth;
    p->colour = depth == 32 ? pixel_color32 : depth == 16 ? pixel_color16 : pixel_color8;
    // An alpha of 128 with a colour alpha of 128 gives 16384 / 255 = 64.
    p->mix_c = (uint32_t)pixel_alpha * (pixel_color32 >> 24) / 255;
    bool translucent = pixel_alpha != 255;
    // At 32 bits the colour carries its own alpha, so mixing may be needed even when pixel_alpha
    // is 255.
    if (depth == 32) translucent = translucent || (pixel_color32 >> 24) != 255;
    p->alpha8 = nullptr, p->alpha16 = nullptr, p->colour16_alpha = 0;
    if (translucent && depth == 8) p->alpha8 = pixel_alpha8 ? pixel_alpha8 : gr_alpha8(pixel_alpha);
    if (translucent && depth == 16) {
        // A table set in pixel_alpha16 replaces only the scaling of the old pixels; the drawing
        // colour is still scaled by pixel_alpha.
        p->alpha16 = pixel_alpha16 ? pixel_alpha16 : gr_alpha16(255 - pixel_alpha);
        p->colour16_alpha = (uint16_t)gr_alpha16(pixel_alpha)[pixel_color16];
    }
    p->plot = translucent ? ops->plot_alpha : ops->plot;
    p->span = translucent ? ops->span_alpha : ops->span;
    // Marking comes before the clip test, so a graph is marked even when an empty clip makes this
    // function return false.
    g->modified = GRAPH_PIXELS_WRITTEN;
    g->info &= ~GI_OPACITY_ANALYSED;
    g->texture_stale = 1;
    return p->cx0 <= p->cx1 && p->cy0 <= p->cy1;
}
