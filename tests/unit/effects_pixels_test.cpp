// Pixel effects against straightforward references: grey scale channels,
// tint, the blur modes (in place and from a snapshot), the 3 x 3 filter with
// clamped edges, transparent pixels left alone, refused depths, and the
// module's failure values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/effects.h"
#include "core/vm_mem.h"
#include "graphics/colour.h"
#include "modules/mod_effects/mod_effects.h"
#include "gfx_test_support.h"

namespace {

// Runs the pixel effects on small graphs and compares the raw pixels that come out with constants
// or with a slow reference worked out beside the test. A test builds a graph from a function of x
// and y, calls the effect, checks its return value and then reads the pixels back. Graphs made
// with bitmap_new belong to the test that made them and are destroyed there, since the fixture
// keeps none. The last test goes through the module functions instead, which find the graph by its
// code in a parameter array.
class EffectsTest : public GfxTest {
protected:
    static uint32_t argb(int a, int r, int g, int b) { return (uint32_t)a << 24 | r << 16 | g << 8 | b; }
    // The callback is a plain function pointer, so a lambda passed here must not capture anything.
    Graph *graph32(int w, int h, uint32_t (*value)(int, int)) {
        Graph *g = bitmap_new(0, w, h, 32);
        fill<uint32_t>(g, value);
        return g;
    }
    // The copy is row by row without padding, so pixel (x, y) sits at index y * w + x whatever the
    // pitch; the blur references index it that way.
    static std::vector<uint32_t> pixels(Graph *g) {
        std::vector<uint32_t> v;
        for (int y = 0; y < (int)g->height; y++)
            for (int x = 0; x < (int)g->width; x++) v.push_back(pixel<uint32_t>(g, x, y));
        return v;
    }
};

TEST_F(EffectsTest, GrayscaleWritesTheChosenChannels) {
    struct Case { int method; uint32_t expect; };
    // The grey value goes to the chosen channels and the others become 0. Method 255 chooses none
    // of these and must leave the colour as it was while still returning true.
    for (Case c : {Case{GSCALE_RGB, 0xff999999u}, Case{GSCALE_R, 0xff990000u}, Case{GSCALE_G, 0xff009900u},
                   Case{GSCALE_B, 0xff000099u}, Case{GSCALE_RG, 0xff999900u}, Case{GSCALE_RB, 0xff990099u},
                   Case{GSCALE_GB, 0xff009999u}, Case{255, 0xff64c832u}}) {
        // One row holds three situations: a colour at x = 0, opaque black at x = 1 and an all-zero
        // pixel at x = 2.
        Graph *g = graph32(3, 1, [](int x, int) { return x == 0 ? 0xff64c832u : x == 1 ? 0xff000000u : 0u; });
        ASSERT_TRUE(gr_effect_grayscale(g, c.method));
        EXPECT_EQ(pixel<uint32_t>(g, 0, 0), c.expect) << c.method;   // (100, 200, 50) -> 153
        EXPECT_EQ(pixel<uint32_t>(g, 1, 0), 0xff000000u);            // opaque black kept
        // The all-zero pixel must not gain an alpha value from the effect.
        EXPECT_EQ(pixel<uint32_t>(g, 2, 0), 0u);
        EXPECT_EQ(g->texture_stale, 1);
        bitmap_destroy(g);
    }
    Graph *g16 = bitmap_new(0, 1, 1, 16);
    // These values fit the 16-bit channels exactly, so packing loses nothing before the effect
    // runs.
    pixel<uint16_t>(g16, 0, 0) = (uint16_t)gr_rgb_depth(16, 200, 100, 40);
    ASSERT_TRUE(gr_effect_grayscale(g16, GSCALE_RGB));
    int r, gg, b;
    gr_get_rgb_depth(16, pixel<uint16_t>(g16, 0, 0), &r, &gg, &b);
    // 60 + 59 + 4.4 is 123.4, cut to 123; the mask then drops the low three bits that a five-bit
    // red channel cannot hold, which gives 120.
    EXPECT_EQ(r, (int)(0.3 * 200 + 0.59 * 100 + 0.11 * 40) & 0xf8);
    bitmap_destroy(g16);
}

TEST_F(EffectsTest, RgbscaleTintsByTheLuminance) {
    Graph *g = graph32(2, 1, [](int x, int) { return x == 0 ? 0x80646464u : 0xff000000u; });
    ASSERT_TRUE(gr_effect_rgbscale(g, 1.0f, 0.5f, 0.0f));
    // Grey 100 has luminance 100, so the factors 1, 0.5 and 0 give 100, 50 and 0, or 0x64, 0x32
    // and 0x00. The alpha of 0x80 is carried over.
    EXPECT_EQ(pixel<uint32_t>(g, 0, 0), 0x80643200u);
    EXPECT_EQ(pixel<uint32_t>(g, 1, 0), 0xff000000u);
    bitmap_destroy(g);
}

TEST_F(EffectsTest, DepthsBelow16AreRefused) {
    Graph *g8 = bitmap_new(0, 2, 2, 8);
    // Fills both rows including any padding, so the check at the end can tell that the refused
    // calls wrote nothing to the pixel it reads.
    std::memset(g8->data, 5, (size_t)g8->pitch * 2);
    // A valid kernel with divisor 1, so the filter's refusal can only come from the depth.
    const int32_t kernel[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_FALSE(gr_effect_blur(g8, BLUR_3X3));
    EXPECT_FALSE(gr_effect_grayscale(g8, 0));
    EXPECT_FALSE(gr_effect_rgbscale(g8, 1, 1, 1));
    EXPECT_FALSE(gr_effect_filter(g8, kernel));
    EXPECT_FALSE(gr_effect_blur(nullptr, 0));
    EXPECT_EQ(pixel<uint8_t>(g8, 1, 1), 5);
    bitmap_destroy(g8);
}

// Reference for the square blurs: average of the (2 radius + 1) square inside
// the graph with the centre twice, read from `src` (every pixel opaque here).
uint32_t square_reference(const std::vector<uint32_t> &src, int w, int h, int x, int y, int radius) {
    // The count starts at 1 because the centre is added once here and again inside the loop. With
    // radius 1, a corner pixel has four pixels in the graph, so n ends at 5.
    int sum[3] = {0, 0, 0}, n = 1;
    const uint32_t c = src[y * w + x];
    for (int k = 0; k < 3; k++) sum[k] = (c >> (16 - 8 * k)) & 0xff;
    for (int sx = x - radius; sx <= x + radius; sx++)
        for (int sy = y - radius; sy <= y + radius; sy++) {
            // Pixels outside the graph are left out of both the sum and the count, so edges are
            // averaged over fewer samples and do not darken.
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            n++;
            for (int k = 0; k < 3; k++) sum[k] += (src[sy * w + sx] >> (16 - 8 * k)) & 0xff;
        }
    // The division truncates, and alpha comes from the centre pixel alone.
    return (c & 0xff000000u) | (uint32_t)(sum[0] / n) << 16 | (uint32_t)(sum[1] / n) << 8 | (uint32_t)(sum[2] / n);
}

TEST_F(EffectsTest, BlurModesAgainstReferences) {
    // Alpha is fixed at 0xff so that no pixel is skipped as transparent, which the square
    // reference does not model.
    auto noise = [](int x, int y) { return 0xff000000u | (uint32_t)((x * 37 + y * 91) & 0xff) << 16 | (uint32_t)((x * y * 13) & 0xff) << 8 | (uint32_t)((x + y * 7) * 11 & 0xff); };
    const int w = 7, h = 6;
    // 5 x 5 from a snapshot: every pixel from the original ones.
    Graph *g = graph32(w, h, noise);
    // Must be taken before the blur, as the expected values come from the unblurred pixels.
    const std::vector<uint32_t> before = pixels(g);
    ASSERT_TRUE(gr_effect_blur(g, BLUR_5X5_MAP));
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) EXPECT_EQ(pixel<uint32_t>(g, x, y), square_reference(before, w, h, x, y, 2)) << x << "," << y;
    bitmap_destroy(g);
    // 3 x 3 and 5 x 5 in place: column by column, visited pixels read blurred.
    for (int mode : {BLUR_3X3, BLUR_5X5}) {
        g = graph32(w, h, noise);
        std::vector<uint32_t> ref = pixels(g);
        // The reference reads and writes the same vector, so the loop order is part of the
        // expected result. With radius 1, pixel (1, 1) sees column 0 and (1, 0) already blurred,
        // and itself and the four later pixels still original. Swapping the loops would change the
        // values.
        for (int x = 0; x < w; x++)
            for (int y = 0; y < h; y++) ref[y * w + x] = square_reference(ref, w, h, x, y, mode == BLUR_3X3 ? 1 : 2);
        ASSERT_TRUE(gr_effect_blur(g, mode));
        EXPECT_EQ(pixels(g), ref) << mode;
        bitmap_destroy(g);
    }
    // Normal: itself, left (right in column 0) and up (down in row 0), in place.
    g = graph32(w, h, noise);
    std::vector<uint32_t> ref = pixels(g);
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) {
            // At the left and top edges the neighbour on the other side stands in, so there are
            // three samples everywhere and the divisor stays 3. Elsewhere the left and upper
            // pixels have been visited already and are read blurred.
            const uint32_t c = ref[y * w + x], l = ref[y * w + (x ? x - 1 : 1)], u = ref[(y ? y - 1 : 1) * w + x];
            uint32_t out = c & 0xff000000u;
            // Channels are averaged separately; the largest sum, 765, gives 255, so nothing spills
            // into the next channel.
            for (int s = 0; s <= 16; s += 8) out |= ((((c >> s) & 0xff) + ((l >> s) & 0xff) + ((u >> s) & 0xff)) / 3) << s;
            ref[y * w + x] = out;
        }
    ASSERT_TRUE(gr_effect_blur(g, BLUR_NORMAL));
    EXPECT_EQ(pixels(g), ref);
    // Unknown modes change nothing; transparent pixels stay transparent.
    const std::vector<uint32_t> blurred = pixels(g);
    // An unknown mode still counts as success, so the return value does not tell whether anything
    // was blurred.
    EXPECT_TRUE(gr_effect_blur(g, 4));
    EXPECT_EQ(pixels(g), blurred);
    bitmap_destroy(g);
    // A hole surrounded by white: if a mode failed to skip it, the neighbours would lift its
    // channels above 0. The modes run one after another on the same graph.
    g = graph32(3, 3, [](int x, int y) { return x == 1 && y == 1 ? 0u : 0xffffffffu; });
    for (int mode : {0, 1, 2, 3}) ASSERT_TRUE(gr_effect_blur(g, mode));
    EXPECT_EQ(pixel<uint32_t>(g, 1, 1), 0u);
    bitmap_destroy(g);
}

TEST_F(EffectsTest, FilterKernels) {
    // A kernel is nine weights followed by the divisor; index 4 is the centre pixel.
    const int32_t identity[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int32_t mean[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 9};
    const int32_t bright[10] = {0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
    // Blue grows by one per column, so a result taken from the wrong column shows up: column 2
    // must hold 0x32.
    Graph *g = graph32(4, 3, [](int x, int y) { return x == 0 && y == 0 ? 0xff000000u : x == 3 && y == 2 ? 0u : 0x80102030u + (uint32_t)x; });
    ASSERT_TRUE(gr_effect_filter(g, identity));
    EXPECT_EQ(pixel<uint32_t>(g, 0, 0), 0u);            // colour channels all 0: transparent
    EXPECT_EQ(pixel<uint32_t>(g, 2, 1), 0x80102032u);   // unchanged, alpha kept
    EXPECT_EQ(pixel<uint32_t>(g, 3, 2), 0u);
    ASSERT_TRUE(gr_effect_filter(g, bright));
    // The identity pass left 0x80102031 here. Four times 0x10, 0x20 and 0x31 is 0x40, 0x80 and
    // 0xc4, with alpha untouched.
    EXPECT_EQ(pixel<uint32_t>(g, 1, 1), 0x804080c4u);
    pixel<uint32_t>(g, 1, 1) = 0x80ffffffu;
    ASSERT_TRUE(gr_effect_filter(g, bright));
    EXPECT_EQ(pixel<uint32_t>(g, 1, 1), 0x80ffffffu);   // clamped to 255
    bitmap_destroy(g);
    // In a uniform graph the mean equals the colour at the edges too, but only if outside samples
    // repeat the edge. Counting them as 0 would leave a corner with four ninths of its value,
    // since the divisor stays 9.
    g = graph32(5, 4, [](int, int) { return 0xff336699u; });
    ASSERT_TRUE(gr_effect_filter(g, mean));
    for (uint32_t p : pixels(g)) EXPECT_EQ(p, 0xff336699u);
    // A zero divisor must not reach a division: the call reports success and leaves the pixels
    // alone.
    const int32_t zero_divisor[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    EXPECT_TRUE(gr_effect_filter(g, zero_divisor));
    for (uint32_t p : pixels(g)) EXPECT_EQ(p, 0xff336699u);
    bitmap_destroy(g);
}

TEST_F(EffectsTest, ModuleFailureValues) {
    // The second slot is the graph code, and 99999 names no graph here. The failure value differs
    // by function: the tint gives -1, the others 0.
    int gray[] = {0, 99999, 1}, tint[] = {0, 99999, 0, 0, 0}, blur[] = {0, 99999, 0}, filter[] = {0, 99999, 0};
    EXPECT_EQ(modeffects_grayscale(nullptr, gray), 0);
    EXPECT_EQ(modeffects_rgbscale(nullptr, tint), -1);
    EXPECT_EQ(modeffects_blur(nullptr, blur), 0);
    Graph *g = bitmap_new_syslib(2, 2, 32);
    fill<uint32_t>(g, [](int, int) { return 0xff808080u; });
    // With a real graph code in place, the failure below comes from the kernel address.
    filter[1] = g->code;
    filter[2] = 0x7ffffff0;   // no readable record there
    EXPECT_EQ(modeffects_filter(nullptr, filter), 0);
    // Blurring a uniform grey changes nothing, so the tint further down still starts from 128.
    int blur_ok[] = {0, g->code, 1};
    EXPECT_EQ(modeffects_blur(nullptr, blur_ok), 1);
    float f[3] = {1.0f, 0.0f, 0.0f};
    int tint_ok[] = {0, g->code, 0, 0, 0};
    // The module takes floats as raw bits in integer slots, so they are copied bytewise; a
    // conversion would pass 1 instead of the bits of 1.0f.
    std::memcpy(&tint_ok[2], f, sizeof f);
    EXPECT_EQ(modeffects_rgbscale(nullptr, tint_ok), 1);
    EXPECT_EQ(pixel<uint32_t>(g, 0, 0), 0xff7f0000u);   // 0.3 + 0.59 + 0.11 of 128 truncates to 127
}

}  // namespace
