// Pixel formats, colour packing and unpacking in every depth, nearest colour.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/alpha_tables.h"
#include "graphics/colour.h"
#include "gfx_test_support.h"

namespace {

// The loss is how many low bits an 8-bit channel gives up, the shift where the rest goes, and the
// mask is (0xff >> loss) << shift. Green in 16 bits is 63 << 5 = 0x07e0; a loss of 8 leaves no
// bits, hence the zero masks of the palette depths.
TEST(GfxPixelFormat, ChannelLayoutsByDepth) {
    struct Case {
        int depth;
        uint8_t loss[3], shift[3];
        uint32_t mask[3];
    } cases[] = {
        {32, {0, 0, 0}, {16, 8, 0}, {0xff0000, 0xff00, 0xff}},
        {24, {0, 0, 0}, {16, 8, 0}, {0xff0000, 0xff00, 0xff}},
        {16, {3, 2, 3}, {11, 5, 0}, {0xf800, 0x07e0, 0x001f}},
        {15, {3, 3, 3}, {10, 5, 0}, {0x7c00, 0x03e0, 0x001f}},
        {8, {8, 8, 8}, {0, 0, 0}, {0, 0, 0}},
        {1, {8, 8, 8}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        PixelFormat f;
        pixel_format_fill(&f, c.depth);
        SCOPED_TRACE(c.depth);
        EXPECT_EQ(f.bytes_per_pixel, (c.depth + 7) / 8);
        EXPECT_EQ(f.rloss, c.loss[0]);
        EXPECT_EQ(f.gloss, c.loss[1]);
        EXPECT_EQ(f.bloss, c.loss[2]);
        EXPECT_EQ(f.rshift, c.shift[0]);
        EXPECT_EQ(f.gshift, c.shift[1]);
        EXPECT_EQ(f.bshift, c.shift[2]);
        EXPECT_EQ(f.rmask, c.mask[0]);
        EXPECT_EQ(f.gmask, c.mask[1]);
        EXPECT_EQ(f.bmask, c.mask[2]);
        EXPECT_EQ(f.amask, c.depth == 32 ? 0xff000000u : 0u);
        EXPECT_EQ(f.palette, nullptr);
    }
}

// Black in 16 bits packs to 1 because 0 is the transparent pixel. Alpha counts in 32 bits alone,
// and the call without alpha gives 0xff there.
TEST(GfxColour, PackingByDepth) {
    struct Case {
        int depth, r, g, b, a;
        uint32_t rgb, rgba;
    } cases[] = {
        {32, 0, 0, 0, 0, 0xff000000, 0x00000000},
        {32, 0x12, 0x34, 0x56, 0x78, 0xff123456, 0x78123456},
        {32, 0x112, 0x134, 0x156, 0x178, 0xff123456, 0x78123456},  // low 8 bits count
        {16, 0, 0, 0, 0, 1, 1},                                    // never transparent
        {16, 255, 255, 255, 0, 0xffff, 0xffff},
        {16, 248, 0, 0, 9, 0xf800, 0xf800},
        {16, 0, 252, 0, 9, 0x07e0, 0x07e0},
        {16, 7, 3, 255, 9, 0x001f, 0x001f},
        {8, 255, 255, 255, 255, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " " << c.r << "," << c.g << "," << c.b);
        EXPECT_EQ(gr_rgb_depth(c.depth, c.r, c.g, c.b), c.rgb);
        EXPECT_EQ(gr_rgba_depth(c.depth, c.r, c.g, c.b, c.a), c.rgba);
    }
    // The screen is 32-bit.
    EXPECT_EQ(gr_rgb(0, 0, 0), 0xff000000u);
    EXPECT_EQ(gr_rgba(1, 2, 3, 4), 0x04010203u);
}

// Channels come back shifted up without filling the low bits, so a full 5-bit field reads 248.
// Depths that store no alpha report 255.
TEST(GfxColour, UnpackingByDepth) {
    struct Case {
        int depth;
        uint32_t colour;
        int r, g, b, a;
    } cases[] = {
        {16, 0xf800, 248, 0, 0, 255},
        {16, 0x07e0, 0, 252, 0, 255},
        {16, 0x001f, 0, 0, 248, 255},
        {32, 0x80112233, 0x11, 0x22, 0x33, 0x80},
        {8, 17, 0x48, 0, 0, 255},       // default palette entry 17
        {8, 0x1f10, 0x28, 0, 0, 255},   // only the low 8 bits index
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " " << std::hex << c.colour);
        // Values no case expects, so an output left unwritten fails the comparison.
        int r = -1, g = -1, b = -1, a = -1;
        gr_get_rgba_depth(c.depth, c.colour, &r, &g, &b, &a);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
        EXPECT_EQ(a, c.a);
        gr_get_rgb_depth(c.depth, c.colour, &r, nullptr, &b);  // null outputs are skipped
        EXPECT_EQ(b, c.b);
    }
    int r, g, b, a;
    gr_get_rgba(0x7f010203, &r, &g, &b, &a);
    EXPECT_EQ((r << 16 | g << 8 | b), 0x010203);
    EXPECT_EQ(a, 0x7f);
}

// Unpacking leaves the lost low bits at zero and packing drops just those: 0x1234 becomes (16, 68,
// 160) and then fields 2, 17 and 20 again. The loop starts at 1, since 0 would come back as 1.
TEST(GfxColour, Every16BitColourSurvivesARoundTrip) {
    for (uint32_t c = 1; c < 65536; c++) {
        int r, g, b;
        gr_get_rgb_depth(16, c, &r, &g, &b);
        ASSERT_EQ(gr_rgb_depth(16, r, g, b), c);
    }
}

TEST(GfxColour, MapRgbFollowsTheFormat) {
    PixelFormat f16, f32, f8;
    pixel_format_fill(&f16, 16);
    pixel_format_fill(&f32, 32);
    pixel_format_fill(&f8, 8);
    // Unlike gr_rgb_depth, which turns 16-bit black into 1, this call keeps 0, so its result can
    // be a transparent pixel.
    EXPECT_EQ(gr_map_rgb(&f16, 0, 0, 0), 0u);   // no substitution of 0
    EXPECT_EQ(gr_map_rgb(&f32, 0, 0, 0), 0xff000000u);
    EXPECT_EQ(gr_map_rgba(&f32, 1, 2, 3, 0), 0x00010203u);
    EXPECT_EQ(gr_map_rgb(&f8, 0xfc, 0, 0), 22u);   // default palette: the first pure red
    uint8_t rgb[768] = {};
    // Entry 9 is the one red among blacks. Red 0xf0 is 12 away from it and 240 from the others, so
    // the format's own palette must have been searched and not the default one.
    rgb[3 * 9] = 0xfc;
    Palette *p = pal_new_rgb(rgb);
    // Set without pal_use, so the format holds no count of its own and the palette must stay alive
    // until the last mapping through it.
    f8.palette = p;
    EXPECT_EQ(gr_map_rgb(&f8, 0xf0, 0, 0), 9u);
    pal_destroy(p);
}

TEST(GfxColour, NearestColourSearch) {
    uint8_t pal[768];
    memset(pal, 200, sizeof pal);
    auto set = [&](int i, int r, int g, int b) {
        pal[3 * i] = (uint8_t)r, pal[3 * i + 1] = (uint8_t)g, pal[3 * i + 2] = (uint8_t)b;
    };
    set(3, 10, 10, 10);
    set(5, 10, 10, 10);   // a tie with 3
    set(7, 12, 10, 10);
    set(9, 0, 0, 0);
    // Entries 3, 5 and 7 are all one step of red away from (11, 10, 10), and the first of them
    // wins.
    EXPECT_EQ(find_nearest_color(pal, 0, 255, 11, 10, 10), 3);   // ties keep the lowest
    EXPECT_EQ(find_nearest_color(pal, 4, 255, 10, 10, 10), 5);
    // Entry 9 matches black exactly but lies past the range, so the nearest within it is 7.
    EXPECT_EQ(find_nearest_color(pal, 6, 8, 0, 0, 0), 7);        // only the range counts
    EXPECT_EQ(find_nearest_color(pal, 8, 7, 0, 0, 0), 0);        // empty range
    EXPECT_EQ(find_nearest_color(pal, -20, 999, 0, 0, 0), 9);    // range limited to 0..255
    // Without a system palette the default one is searched.
    EXPECT_EQ(gr_find_nearest_color(0, 0, 0), 0);
    EXPECT_EQ(gr_get_color(0x10, 0x10, 0x10), 1);
    // The result is an index into the whole palette, not an offset from the start of the range.
    EXPECT_EQ(find_nearest_color(nullptr, 16, 31, 0, 0, 0), 16);
}

// gr_setcolor keeps the colour cut to each depth, so drawing needs no conversion per pixel. The
// 16-bit one is also kept scaled by the current alpha, and so depends on both setters and must
// follow whichever is called last.
TEST(GfxColour, DrawingColourAndAlpha) {
    gr_setcolor(0x12345678);
    EXPECT_EQ(pixel_color8, 0x78);
    EXPECT_EQ(pixel_color16, 0x5678);
    EXPECT_EQ(pixel_color32, 0x12345678u);
    gr_setalpha(0x180);   // low 8 bits
    EXPECT_EQ(pixel_alpha, 0x80);
    EXPECT_EQ(pixel_alpha8, gr_alpha8(0x80));
    // The destination's table takes the complement, 255 - 128 = 127, so the two weights add up to
    // 255.
    EXPECT_EQ(pixel_alpha16, gr_alpha16(255 - 0x80));
    EXPECT_EQ(pixel_color16_alpha, gr_alpha16(0x80)[0x5678]);
    gr_setcolor(0xffff);   // alpha not 255: the scaled colour follows
    EXPECT_EQ(pixel_color16_alpha, gr_alpha16(0x80)[0xffff]);
    // These settings are globals that outlive the test, so it leaves full alpha and white behind.
    gr_setalpha(255);
    gr_setcolor(0xffffffff);
}

}  // namespace
