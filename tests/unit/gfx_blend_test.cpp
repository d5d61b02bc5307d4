// Blend tables against straightforward per-channel references.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "graphics/blendop.h"
#include "gfx_test_support.h"

namespace {

using GfxBlend = GfxTest;

// Fields are widened by shifting alone, so full red or blue is 248 and full green 252, not 255.
struct Channels {
    int r, g, b;   // 8-bit expanded RGB565 fields
};
// 0x1234 has the fields 2, 17 and 20, which expand to 16, 68 and 160.
Channels expand(uint32_t c) { return {(int)((c >> 11) & 31) << 3, (int)((c >> 5) & 63) << 2, (int)(c & 31) << 3}; }
// Inverse of expand. Channels must be within 0..255, as nothing here keeps a larger one out of the
// neighbouring field.
uint16_t pack(int r, int g, int b) { return (uint16_t)((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); }

struct TableDeleter {
    void operator()(BlendTable *t) const { blend_free(t); }
};
using TablePtr = std::unique_ptr<BlendTable, TableDeleter>;

// A blended pixel is a[source] + b[destination] in 16 bits. A new table has a[i] = i and b[i] = 0,
// which gives the source back unchanged.
TEST_F(GfxBlend, IdentitySwapAndApply) {
    TablePtr t(blend_create());
    ASSERT_NE(t, nullptr);
    for (uint32_t i : {0u, 1u, 0x1234u, 0xffffu}) {
        EXPECT_EQ(t->a[i], i);
        EXPECT_EQ(t->b[i], 0);
    }
    for (uint32_t i = 0; i < 65536; i++) t->a[i] = (uint16_t)(i ^ 0xffff), t->b[i] = (uint16_t)(i * 3);
    Graph *g = bitmap_new(0, 7, 5, 16);
    fill<uint16_t>(g, [](int x, int y) { return (uint16_t)(x == y ? 0 : x * 9000 + y * 13); });
    blend_apply(g, t.get());
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 7; x++) {
            uint16_t p = (uint16_t)(x == y ? 0 : x * 9000 + y * 13);
            // blend_apply looks the same pixel up in both halves and skips value 0, which stays
            // transparent. For (1, 0) the pixel is 9000: 56535 + 27000 = 83535, which wraps to
            // 17999.
            uint16_t want = p ? (uint16_t)((p ^ 0xffff) + p * 3) : 0;   // 16-bit wrap-around
            ASSERT_EQ(pixel<uint16_t>(g, x, y), want) << x << "," << y;
        }
    EXPECT_EQ(g->modified, GRAPH_PIXELS_WRITTEN);
    EXPECT_EQ(blend_swap(t.get()), t.get());
    // The halves have changed places: 5 * 3 = 15 is now in a, and 5 ^ 0xffff = 0xfffa in b.
    EXPECT_EQ(t->a[5], 15);
    EXPECT_EQ(t->b[5], 0xfffa);
    EXPECT_EQ(blend_init(t.get())->a[77], 77);
    EXPECT_EQ(t->b[77], 0);

    Graph *g8 = bitmap_new(0, 2, 2, 8);   // other depths are left alone
    memset(g8->data, 9, g8->pitch * 2);
    blend_apply(g8, t.get());
    EXPECT_EQ(pixel<uint8_t>(g8, 1, 1), 9);
    EXPECT_EQ(g8->modified, 0);
    blend_apply(nullptr, t.get());
    blend_apply(g, nullptr);
    EXPECT_EQ(blend_init(nullptr), nullptr);
    EXPECT_EQ(blend_swap(nullptr), nullptr);
    bitmap_destroy(g);
    bitmap_destroy(g8);
}

TEST_F(GfxBlend, GrayscaleMethods) {
    TablePtr t(blend_create());
    // A leftover in b, to show that building a grey table also clears that half; otherwise the
    // destination would leak into the result.
    t->b[9] = 4;
    blend_grayscale(t.get(), 1);
    for (uint32_t i = 0; i < 65536; i++) {
        Channels c = expand(i);
        // Each product is truncated before the sum, and the reference must do the same to match
        // exactly. White gives 74 + 148 + 27 = 249, not the 250 of a sum truncated once.
        int grey = (int)(0.3f * c.r) + (int)(0.59f * c.g) + (int)(0.11f * c.b);
        ASSERT_EQ(t->a[i], pack(grey, grey, grey)) << i;
    }
    EXPECT_EQ(t->b[9], 0);
    blend_grayscale(t.get(), 2);
    Channels c = expand(0x1234);
    int mean = (c.r + c.g + c.b) / 3;
    EXPECT_EQ(t->a[0x1234], pack(mean, mean, mean));
    blend_grayscale(t.get(), 3);
    // Pure red expands to (248, 0, 0) and turns into grey 248, its largest channel, where the mean
    // of method 2 would be 82.
    EXPECT_EQ(t->a[0xf800], pack(248, 248, 248));
    uint16_t before = t->a[0x1234];
    blend_grayscale(t.get(), 4);   // unknown method: unchanged
    EXPECT_EQ(t->a[0x1234], before);
    EXPECT_EQ(blend_grayscale(nullptr, 1), nullptr);
}

TEST_F(GfxBlend, TranslucencyMixesWithoutCarries) {
    TablePtr t(blend_create());
    struct Case {
        float amount, weight;   // amount given, amount used
    } cases[] = {{0.25f, 0.25f}, {0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}};
    for (const Case &k : cases) {
        blend_translucency(t.get(), k.amount);
        for (uint32_t s : {0xffffu, 0xf800u, 0x07e0u, 0x1234u, 0x0001u})
            for (uint32_t d : {0xffffu, 0x001fu, 0x8410u, 0x0000u}) {
                Channels cs = expand(s), cd = expand(d);
                // Both shares are cut to the field's width before they are added, so a sum cannot
                // spill into the next field. White over white at 0.5 gives 15 + 15 = 30 in red,
                // slightly darker than the 31 put in.
                auto mix = [&](int a, int b, int loss) {
                    return ((int)((float)a * k.weight) >> loss) + ((int)((float)b * (1 - k.weight)) >> loss);
                };
                uint16_t want = (uint16_t)(mix(cs.r, cd.r, 3) << 11 | mix(cs.g, cd.g, 2) << 5 | mix(cs.b, cd.b, 3));
                // One 16-bit addition mixes all three channels at once, which is why the shares
                // must not carry.
                ASSERT_EQ((uint16_t)(t->a[s] + t->b[d]), want) << k.amount << " " << s << " " << d;
            }
    }
}

TEST_F(GfxBlend, IntensityAndTint) {
    TablePtr t(blend_create());
    blend_intensity(t.get(), 2.0f);
    EXPECT_EQ(t->a[pack(8, 4, 8)], pack(16, 8, 16));
    EXPECT_EQ(t->a[0xffff], 0xffff);              // limited to each channel's maximum
    // Doubling 200 gives 400, which is held at 255; unlimited, it would run out of the red field.
    EXPECT_EQ(t->a[pack(200, 0, 0)], pack(255, 0, 0));
    blend_intensity(t.get(), -1.0f);              // limited below at 0
    EXPECT_EQ(t->a[0xffff], 0);
    blend_tint(t.get(), 1.0f, 255, 0, 0);
    EXPECT_EQ(t->a[0x1234], 0xf800);
    blend_tint(t.get(), 0.0f, 255, 0, 0);
    // The entry held 0xf800 after the previous call, so each tint is worked out from the index and
    // not from what the table contained.
    EXPECT_EQ(t->a[0x1234], 0x1234);
    blend_tint(t.get(), 0.5f, 0, 0, 0);
    Channels c = expand(0xffff);
    EXPECT_EQ(t->a[0xffff], pack(c.r / 2, c.g / 2, c.b / 2));
}

TEST_F(GfxBlend, FreeingATableClearsGraphsAndHandles) {
    // A plain pointer, not a TablePtr: the test frees the table itself, and the deleter would free
    // it a second time.
    BlendTable *t = blend_create();
    int lib = grlib_new();
    Graph *g = bitmap_new(1, 2, 2, 16);
    grlib_add_map(lib, g);
    blend_assign(g, t);
    EXPECT_EQ(g->blend_table, t);
    EXPECT_EQ(g->modified, GRAPH_CHANGED);
    int id = blend_handle(t);
    EXPECT_GT(id, 0);
    EXPECT_EQ(blend_from_handle(id), t);
    // Freeing must also drop the graph's pointer and the handle, or later drawing and lookups
    // would reach released memory.
    blend_free(t);
    EXPECT_EQ(g->blend_table, nullptr);
    EXPECT_EQ(blend_from_handle(id), nullptr);
    EXPECT_EQ(blend_from_handle(0), nullptr);
    EXPECT_EQ(blend_from_handle(-7), nullptr);
    blend_assign(nullptr, nullptr);
    blend_free(nullptr);
}

}  // namespace
