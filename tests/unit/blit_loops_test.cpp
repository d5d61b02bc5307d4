// Software blits against a straightforward per-pixel reference: every
// destination depth x source depth x operation x mirroring, random pixels
// (with and without transparent ones), a clip region cutting the source,
// compared exactly over the whole destination.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "graphics/blendop.h"
#include "graphics/blit.h"
#include "graphics/colour.h"
#include "graphics/region.h"
#include "gfx_test_support.h"

namespace {

class BlitLoops : public GfxTest {};

// Reads one pixel as the raw value for the graph's depth. Rows lie pitch bytes apart, and a 1-bit
// row keeps its leftmost pixel in the top bit: x = 10 is bit 5 of byte 1. Nothing checks x and y,
// so callers must stay inside the graph.
uint32_t get_px(const Graph *g, int x, int y) {
    const uint8_t *row = (const uint8_t *)g->data + (size_t)y * g->pitch;
    switch (g->format->depth) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 8: return row[x];
    case 16: return ((const uint16_t *)row)[x];
    default: return ((const uint32_t *)row)[x];
    }
}

void set_px(Graph *g, int x, int y, uint32_t v) {
    uint8_t *row = (uint8_t *)g->data + (size_t)y * g->pitch;
    switch (g->format->depth) {
    // Clearing the target bit before the new one goes in lets a 1 turn back into 0 and leaves the
    // other seven pixels of the byte alone.
    case 1: row[x >> 3] = (uint8_t)((row[x >> 3] & ~(0x80 >> (x & 7))) | ((v & 1) << (7 - (x & 7)))); break;
    case 8: row[x] = (uint8_t)v; break;
    case 16: ((uint16_t *)row)[x] = (uint16_t)v; break;
    default: ((uint32_t *)row)[x] = v; break;
    }
}

// Random pixels; a quarter transparent unless `opaque`. 32-bit sources also
// get opaque black and fully opaque / fully clear alphas.
void randomise(Graph *g, std::mt19937 &rng, bool opaque) {
    for (uint32_t y = 0; y < g->height; y++)
        for (uint32_t x = 0; x < g->width; x++) {
            uint32_t v = rng(), pick = rng() % 8;
            if (g->format->depth == 32) {
                if (pick == 1) v = 0xff000000u;
                else if (pick == 2) v |= 0xff000000u;
                else if (pick == 3) v &= 0x00ffffffu;
            }
            if (!opaque && pick == 0) v = 0;
            // set_px stores just the low 8 or 16 bits, so 0x1200 would still end up as 0 in an
            // 8-bit graph; the test looks at the bits that survive. The last check catches a
            // 32-bit value that became 0 when its alpha was cleared. 1-bit graphs stay random,
            // since they need clear pixels as well as set ones.
            if (opaque && g->format->depth != 1) {
                if ((g->format->depth == 8 && (v & 0xff) == 0) || (g->format->depth == 16 && (v & 0xffff) == 0)) v |= 1;
                if (v == 0) v = 1;
            }
            set_px(g, (int)x, (int)y, v);
        }
}

int clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Blends the three low channels separately. Adding stops at 255; subtracting takes s + d - 256 and
// stops at 0, so 128 and 144 give 255 or 16. The top byte of the result is 0, so the caller has to
// supply the alpha.
uint32_t ref_op32(uint32_t s, uint32_t d, bool add) {
    uint32_t r = 0;
    for (int sh = 0; sh <= 16; sh += 8) {
        int a = (int)((s >> sh) & 255), b = (int)((d >> sh) & 255);
        r |= (uint32_t)clamp255(add ? a + b : a + b - 256) << sh;
    }
    return r;
}

// Sums each 5-6-5 field in place. The signed 64-bit sum lets a subtraction go below zero before it
// is clamped.
uint32_t ref_op16(uint32_t s, uint32_t d, bool add) {
    const uint32_t masks[3] = {0xf800, 0x07e0, 0x001f};
    uint32_t r = 0;
    for (uint32_t m : masks) {
        int64_t v = (int64_t)(s & m) + (d & m);
        if (add) r |= v > m ? m : (uint32_t)v;
        else {
            // For blue this takes off 31 + 1 = 32, so 20 and 20 leave 8. For green it is 0x7e0 +
            // 0x20 = 0x800, which is 64 steps of that field.
            v -= (int64_t)m + (m & (~m + 1));  // field maximum + one step
            r |= v < 0 ? 0 : (uint32_t)v;
        }
    }
    return r;
}

// The low bits of each channel stay 0 instead of repeating the high ones: 0xffff becomes 0xf8fcf8.
uint32_t expand(uint32_t c) { return ((c & 0xf800) << 8) | ((c & 0x07e0) << 5) | ((c & 0x1f) << 3); }

// The new destination pixel, written from the rules with run-time flags.
uint32_t ref_pixel(int dd, int sd, int flags, uint32_t s, uint32_t d) {
    // Adding wins when both blend flags are set.
    bool add = flags & B_ABLEND, sub = !add && (flags & B_SBLEND), key = !(flags & B_NOCOLORKEY);
    // A 1-bit source is a mask for the current drawing colour. Clear bits leave the destination
    // alone even with B_NOCOLORKEY, and the blend flags have no effect.
    if (sd == 1) {
        if (!s) return d;
        return dd == 8 ? pixel_color8 : dd == 16 ? pixel_color16 : (pixel_color32 | (d & 0xff000000u));
    }
    if (key && s == 0 && !(dd == 32 && sd == 32)) return d;
    const uint8_t *rgb = gr_system_rgb();
    // Palette indices cannot be summed, so a blend goes through the system palette's colours and
    // back to the nearest entry. The source is 8-bit here: 1-bit ones have returned and ref_blit
    // rules out deeper ones.
    if (dd == 8) {
        if (!add && !sub) return s;
        int c[3];
        for (int k = 0; k < 3; k++) c[k] = clamp255(rgb[s * 3 + k] + rgb[d * 3 + k] - (add ? 0 : 256));
        return (uint32_t)gr_find_nearest_color(c[0], c[1], c[2]);
    }
    if (dd == 16) {
        // An 8-bit source is reduced to 5-6-5 through the system palette before any blend. A
        // source with a palette of its own is outside this reference.
        uint32_t c = sd == 8 ? (uint32_t)(((rgb[s * 3] >> 3) << 11) | ((rgb[s * 3 + 1] >> 2) << 5) | (rgb[s * 3 + 2] >> 3)) : s;
        return add || sub ? ref_op16(c, d, add) : c;
    }
    if (sd != 32) {
        Palette *p = gr_system_palette();
        uint32_t c = sd == 8 ? (p ? p->colorequiv[s] : default_colorequiv[s]) : expand(s);
        // The result of ref_op32 has no alpha, so blends fall through to the last return, which
        // restores the destination's. A plain 8-bit copy instead keeps the alpha of the palette
        // colour, ORed with the destination's.
        if (add || sub) c = ref_op32(c, d, add);
        else if (sd == 8) return c | (d & 0xff000000u);
        return (c & 0xffffff) | (d & 0xff000000u);
    }
    if (!key && !add && !sub) return s;
    // Reached with the colour key or a blend. A zero source changes nothing in either case; just
    // the plain copy above can write a 0.
    if (s == 0) return d;
    uint32_t c = add || sub ? ref_op32(s, d, add) : s;
    // Opaque black skips the alpha mix, which would darken a blended result: adding it to 200
    // gives 200, but 200 * 255 >> 8 is 199.
    if (s == 0xff000000u) return add || sub ? (c | 0xff000000u) : s;
    uint32_t a = s >> 24, b = 255 - a, out = 0;
    // Dividing by 256 while the weights add up to 255 rounds down: alpha 128 with 200 over 100
    // gives (25600 + 12700) >> 8 = 149. The comparison is exact, so this rounding must stay as it
    // is.
    for (int sh = 0; sh <= 16; sh += 8)
        out |= (uint32_t)clamp255((int)((((c >> sh) & 255) * a + ((d >> sh) & 255) * b) >> 8)) << sh;
    // The larger alpha is kept. After a blend c has a zero top byte, so the destination's alpha
    // wins.
    uint32_t ca = c >> 24, da = d >> 24;
    return out | ((ca > da ? ca : da) << 24);
}

// No transparent pixel (and, for 32 bits, at least one with some alpha).
bool is_opaque(const Graph *g) {
    bool visible = g->format->depth != 32;
    for (uint32_t y = 0; y < g->height; y++)
        for (uint32_t x = 0; x < g->width; x++) {
            uint32_t v = get_px(g, (int)x, (int)y);
            if (v == 0) return false;
            visible |= v > 0xffffff;
        }
    return visible;
}

// The whole destination after gr_blit, pixel by pixel.
std::vector<uint32_t> ref_blit(const Graph *dest, const Region &clip, int x, int y, int flags, const Graph *src) {
    std::vector<uint32_t> out;
    int dd = dest->format->depth, sd = src->format->depth;
    // An unsupported pair of depths expects the destination back unchanged, so the tests also
    // prove that such a blit writes nothing.
    bool supported = dd != 1 && sd <= dd;
    // A source without a zero pixel is treated as a plain copy, so a 32-bit one that passes
    // is_opaque is copied with its alpha, not mixed by it. 1-bit sources keep their mask rule.
    if (sd != 1 && is_opaque(src)) flags |= B_NOCOLORKEY;
    int w = (int)src->width, h = (int)src->height, cx, cy;
    bitmap_get_center(src, &cx, &cy);
    // Mirroring the centre too keeps the same source pixel on (x, y). With width 13, centre 2 and
    // x = 3, the mirrored centre is 10 and the picture starts at -7; column 3 then has u = 10,
    // which flips back to source column 2.
    if (flags & B_HMIRROR) cx = w - 1 - cx;
    if (flags & B_VMIRROR) cy = h - 1 - cy;
    for (int dy = 0; dy < (int)dest->height; dy++)
        for (int dx = 0; dx < (int)dest->width; dx++) {
            uint32_t d = get_px(dest, dx, dy);
            int u = dx - (x - cx), v = dy - (y - cy);
            // The clip's x2 and y2 are inclusive.
            bool inside = supported && dx >= clip.x && dx <= clip.x2 && dy >= clip.y && dy <= clip.y2 && u >= 0 &&
                          u < w && v >= 0 && v < h;
            if (inside) {
                if (flags & B_HMIRROR) u = w - 1 - u;
                if (flags & B_VMIRROR) v = h - 1 - v;
                d = ref_pixel(dd, sd, flags, get_px(src, u, v), d);
            }
            out.push_back(d);
        }
    return out;
}

// Row by row, the same order as ref_blit, so equal indices mean the same pixel.
std::vector<uint32_t> pixels_of(const Graph *g) {
    std::vector<uint32_t> out;
    for (int y = 0; y < (int)g->height; y++)
        for (int x = 0; x < (int)g->width; x++) out.push_back(get_px(g, x, y));
    return out;
}

// Index and values of the first differing pixel, or an empty string.
std::string first_difference(const std::vector<uint32_t> &got, const std::vector<uint32_t> &want, int width) {
    for (size_t i = 0; i < got.size() && i < want.size(); i++)
        if (got[i] != want[i])
            return testing::PrintToString(std::make_pair(i % width, i / width)) + " got " + std::to_string(got[i]) +
                   " want " + std::to_string(want[i]);
    return got.size() == want.size() ? "" : "size differs";
}

TEST_F(BlitLoops, EveryLoopMatchesTheReference) {
    // Sets the colour that 1-bit sources paint with, which ref_pixel reads from the same globals.
    gr_setcolor(0x12345678);
    std::mt19937 rng(7);
    const int depths[] = {1, 8, 16, 32};
    const int ops[] = {0, B_NOCOLORKEY, B_ABLEND, B_SBLEND, B_ABLEND | B_NOCOLORKEY, B_SBLEND | B_NOCOLORKEY};
    // Positions: inside, cut by the clip on the left/top, and on the right/bottom.
    const int at[][2] = {{12, 10}, {3, 2}, {22, 18}};
    const Region clip = {1, 2, 21, 17};
    for (int dd : {8, 16, 32})
        for (int sd : depths)
            for (int op : ops)
                for (int mirror = 0; mirror < 4; mirror++)
                    for (bool opaque : {false, true})
                        for (auto &p : at) {
                            SCOPED_TRACE(testing::Message() << "dest " << dd << " src " << sd << " flags " << op
                                                            << " mirror " << mirror << " opaque " << opaque
                                                            << " at " << p[0] << "," << p[1]);
                            Graph *dest = bitmap_new(0, 24, 20, dd);
                            Graph *src = bitmap_new(0, 13, 9, sd);
                            ASSERT_TRUE(dest && src);
                            randomise(dest, rng, false);
                            randomise(src, rng, opaque);
                            // Unmirrored, this centre puts the 13 x 9 source on columns 1..13 and
                            // rows -5..3, of which the clip leaves rows 2 and 3. Mirrored left to
                            // right it covers columns -7..5, so the left edge is cut as well.
                            if (p[0] == 3) bitmap_set_cpoint(src, 0, 2, 7);
                            // The pixels went straight into data, so the graph gets the mark that
                            // a blit leaves on its destination.
                            src->modified = GRAPH_PIXELS_WRITTEN;
                            // The counter serves as the mirror bits themselves, which covers all
                            // four combinations only while B_HMIRROR and B_VMIRROR are the two
                            // lowest bits.
                            int flags = op | mirror;
                            // The reference reads the old destination pixels, so it has to run
                            // before gr_blit overwrites them.
                            std::vector<uint32_t> want = ref_blit(dest, clip, p[0], p[1], flags, src);
                            gr_blit(dest, &clip, p[0], p[1], flags, 255, 255, 255, src);
                            ASSERT_EQ(first_difference(pixels_of(dest), want, 24), "");
                            bitmap_destroy(dest);
                            bitmap_destroy(src);
                        }
}

// The span loops of rotated/scaled draws apply the same pixel operations:
// a source drawn at 200% shows at (2u + 1, 2v + 1) what an unscaled blit
// shows at (u, v), for every pair of depths and operation.
TEST_F(BlitLoops, ScaledDrawsUseTheSamePixelOperations) {
    gr_setcolor(0x00654321);
    std::mt19937 rng(11);
    for (int dd : {8, 16, 32})
        for (int sd : {1, 8, 16, 32}) {
            if (sd > dd) continue;
            for (int op : {0, B_NOCOLORKEY, B_ABLEND, B_SBLEND | B_NOCOLORKEY}) {
                SCOPED_TRACE(testing::Message() << "dest " << dd << " src " << sd << " flags " << op);
                Graph *src = bitmap_new(0, 7, 5, sd), *plain = bitmap_new(0, 7, 5, dd), *scaled = bitmap_new(0, 16, 12, dd);
                randomise(src, rng, false);
                // With the centre at the origin, source pixel (u, v) lands on (u, v) in the plain
                // blit and scaling grows away from (0, 0).
                bitmap_set_cpoint(src, 0, 0, 0);
                // One background value everywhere makes results at different positions comparable.
                // The set low bit keeps it nonzero at each depth.
                uint32_t base = rng() | 1;
                for (Graph *g : {plain, scaled})
                    for (int y = 0; y < (int)g->height; y++)
                        for (int x = 0; x < (int)g->width; x++) set_px(g, x, y, base);
                gr_blit(plain, nullptr, 0, 0, op, 255, 255, 255, src);
                gr_rotated_blit(scaled, nullptr, 0, 0, op, 0, 200, 200, 255, 255, 255, src);
                for (int v = 0; v < 5; v++)
                    for (int u = 0; u < 7; u++) ASSERT_EQ(get_px(scaled, 2 * u + 1, 2 * v + 1), get_px(plain, u, v)) << u << "," << v;
                bitmap_destroy(src);
                bitmap_destroy(plain);
                bitmap_destroy(scaled);
            }
        }
}

// Scaled and turned 32-bit draws with alpha compose exactly the source
// pixels the same draw copies with B_NOCOLORKEY (every span loop samples
// alike, whatever its width, scale, turn or mirroring).
TEST_F(BlitLoops, ComposedSpansSampleAsCopiedSpans) {
    std::mt19937 rng(21);
    for (int round = 0; round < 300; round++) {
        // Angles are in thousandths of a degree and sizes in percent. The positions from -8 to 71
        // push many draws partly over the 72 x 72 edges.
        const int w = 8 + (int)(rng() % 40), h = 1 + (int)(rng() % 30);
        const int size_x = 30 + (int)(rng() % 400), size_y = rng() % 2 ? size_x : 30 + (int)(rng() % 400);
        const int angle = rng() % 3 ? 0 : (int)(rng() % 360000), flags = (int)(rng() % 4);
        const int x = (int)(rng() % 80) - 8, y = (int)(rng() % 80) - 8;
        SCOPED_TRACE(testing::Message() << w << "x" << h << " size " << size_x << "," << size_y << " angle " << angle
                                        << " flags " << flags << " at " << x << "," << y);
        Graph *src = bitmap_new(0, w, h, 32), *copied = bitmap_new(0, 72, 72, 32), *dest = bitmap_new(0, 72, 72, 32);
        randomise(src, rng, false);
        set_px(src, 0, 0, 0);   // never opaque: composed with the colour key
        randomise(dest, rng, false);
        // Pixels the copying draw never reaches stay 0, which ref_pixel treats as transparent, so
        // they expect the old destination value.
        for (int yy = 0; yy < 72; yy++)
            for (int xx = 0; xx < 72; xx++) set_px(copied, xx, yy, 0);
        src->modified = GRAPH_PIXELS_WRITTEN;
        std::vector<uint32_t> before = pixels_of(dest);
        gr_rotated_blit(copied, nullptr, x, y, flags | B_NOCOLORKEY, angle, size_x, size_y, 255, 255, 255, src);
        gr_rotated_blit(dest, nullptr, x, y, flags, angle, size_x, size_y, 255, 255, 255, src);
        std::vector<uint32_t> sampled = pixels_of(copied), want;
        // Flags are 0 because the mirroring is already in the sampled pixels; what remains is the
        // keyed alpha composition.
        for (size_t i = 0; i < before.size(); i++) want.push_back(ref_pixel(32, 32, 0, sampled[i], before[i]));
        ASSERT_EQ(first_difference(pixels_of(dest), want, 72), "");
        bitmap_destroy(src);
        bitmap_destroy(copied);
        bitmap_destroy(dest);
    }
}

// 8-bit sources follow their own palette onto 16 and 32 bits. On 32 bits
// a plain copy shows (the opaque colour value ORed with the destination's
// alpha), a blend keeps the destination's alpha, and so do 16-bit sources.
TEST_F(BlitLoops, EightBitSourcesUseTheirPalette) {
    uint8_t rgb[768] = {};
    rgb[3 * 5] = 0xff, rgb[3 * 5 + 1] = 0x80, rgb[3 * 5 + 2] = 0x08;
    Palette *pal = pal_new_rgb(rgb);
    ASSERT_NE(pal, nullptr);
    Graph *src = bitmap_new(0, 1, 1, 8);
    src->format->palette = pal;
    *(uint8_t *)src->data = 5;
    Graph *d16 = bitmap_new(0, 1, 1, 16), *d32 = bitmap_new(0, 1, 1, 32);
    *(uint16_t *)d16->data = 0;
    *(uint32_t *)d32->data = 0x7f000000;
    gr_blit(d16, nullptr, 0, 0, 0, 255, 255, 255, src);
    gr_blit(d32, nullptr, 0, 0, 0, 255, 255, 255, src);
    // 0xff >> 3 is 0x1f, 0x80 >> 2 is 0x20 and 0x08 >> 3 is 1.
    EXPECT_EQ(*(uint16_t *)d16->data, (0x1f << 11) | (0x20 << 5) | 0x01);
    EXPECT_EQ(*(uint32_t *)d32->data, 0xffff8008u);
    EXPECT_EQ(d32->modified, GRAPH_PIXELS_WRITTEN);
    EXPECT_EQ(d32->texture_stale, 1);
    struct Case {
        int src_depth, flags;
        uint32_t want;   // onto a fresh 32-bit graph cleared to 0
    } cases[] = {
        {8, 0, 0xffff8008u},
        {8, B_NOCOLORKEY, 0xffff8008u},
        {8, B_ABLEND, 0x00ff8008u},
        {16, 0, 0x00f88008u},
        {1, 0, 0xff123456u},
    };
    gr_setcolor(0xff123456);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "src " << c.src_depth << " flags " << c.flags);
        // The 8-bit cases reuse src because it carries the palette; other depths get a graph of
        // their own, destroyed at the end of the round.
        Graph *s = c.src_depth == 8 ? src : bitmap_new(0, 1, 1, c.src_depth);
        if (c.src_depth == 16) *(uint16_t *)s->data = (0x1f << 11) | (0x20 << 5) | 0x01;
        if (c.src_depth == 1) *(uint8_t *)s->data = 0x80;
        *(uint32_t *)d32->data = 0;
        gr_blit(d32, nullptr, 0, 0, c.flags, 255, 255, 255, s);
        EXPECT_EQ(*(uint32_t *)d32->data, c.want);
        if (s != src) bitmap_destroy(s);
    }
    // Detached first, so that src does not point to a destroyed palette when it is destroyed
    // itself.
    src->format->palette = nullptr;
    pal_destroy(pal);
    bitmap_destroy(src);
    bitmap_destroy(d16);
    bitmap_destroy(d32);
}

TEST_F(BlitLoops, BlendTableSourcesSkipThirtyTwoBitDestinations) {
    Graph *src = bitmap_new(0, 2, 2, 16), *dest = bitmap_new(0, 2, 2, 32), *d16 = bitmap_new(0, 2, 2, 16);
    fill<uint16_t>(src, [](int, int) -> uint16_t { return 0xffff; });
    fill<uint32_t>(dest, [](int, int) -> uint32_t { return 0x11223344; });
    fill<uint16_t>(d16, [](int, int) -> uint16_t { return 0x1234; });
    BlendTable *t = blend_create();
    src->blend_table = t;
    // The same source is drawn on both depths: the 32-bit destination must keep its pixels, while
    // the 16-bit one, with a newly created table, must receive the plain source colour.
    gr_blit(dest, nullptr, 1, 1, 0, 255, 255, 255, src);
    gr_blit(d16, nullptr, 1, 1, 0, 255, 255, 255, src);
    EXPECT_EQ(pixel<uint32_t>(dest, 0, 0), 0x11223344u);
    EXPECT_EQ(pixel<uint16_t>(d16, 0, 0), 0xffff);
    // The table is unhooked before it is freed, so the graph holds no dangling pointer when it is
    // destroyed.
    src->blend_table = nullptr;
    blend_free(t);
    bitmap_destroy(src);
    bitmap_destroy(dest);
    bitmap_destroy(d16);
}

}  // namespace
