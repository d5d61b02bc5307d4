// Single pixels in every depth (gr_get_pixel / gr_put_pixel with the alpha
// rules and the graph marks), the pixel functions of programs, and the
// colour and fade functions of mod_map.
#include <gtest/gtest.h>

#include "assets/pixel.h"
#include "graphics/clear.h"
#include "graphics/colour.h"
#include "graphics/region.h"
#include "modules/mod_draw/mod_draw_pixel.h"
#include "modules/mod_map/mod_map.h"
#include "render/frame.h"
#include "map_test_support.h"

namespace {

// Writes single pixels directly and through the script functions, then reads them back to pin down
// the blending, clipping and colour conversion rules in exact numbers. The drawing alpha and the
// background graph are globals shared by all tests, so they are restored here before the base
// fixture is taken down. A read that finds no pixel gives -1, and a write that finds none is
// ignored, though the script functions still differ in what they return.
class MapPixels : public MapFixture {
protected:
    void TearDown() override {
        gr_setalpha(255);
        bitmap_destroy(background);
        background = nullptr;
        MapFixture::TearDown();
    }
};

TEST_F(MapPixels, ReadAndWriteInEveryDepth) {
    struct Case { int depth; uint32_t colour; int read_back; };
    // The third number is what survives the depth: one bit turns 5 into 1, 8 bits keep the low
    // byte of 0x1ab, and the deeper graphs keep the whole value.
    for (Case c : {Case{1, 5, 1}, Case{8, 0x1ab, 0xab}, Case{16, 0xfedc, 0xfedc}, Case{32, 0xff123456, (int)0xff123456}}) {
        Graph *g = bitmap_new(0, 9, 3, c.depth);
        gr_clear(g);
        // Column 8 of 9 is the first pixel in the second byte of a 1-bit row, and row 2 is the
        // last one.
        gr_put_pixel(g, 8, 2, c.colour);
        EXPECT_EQ(gr_get_pixel(g, 8, 2), c.read_back) << c.depth;
        EXPECT_EQ(gr_get_pixel(g, 7, 2), 0) << c.depth;
        EXPECT_EQ(g->modified, GRAPH_PIXELS_WRITTEN);
        EXPECT_EQ(g->texture_stale, 1);
        gr_put_pixel(g, 8, 2, 0);   // 32-bit: mixed with alpha 0, so transparent
        if (c.depth == 32) EXPECT_EQ((uint32_t)gr_get_pixel(g, 8, 2) >> 24, 0u);
        else EXPECT_EQ(gr_get_pixel(g, 8, 2), 0) << c.depth;
        // The mark depends on the colour written: a plain value left GRAPH_PIXELS_WRITTEN above,
        // but writing 0 raises it to GRAPH_CHANGED.
        EXPECT_EQ(g->modified, GRAPH_CHANGED);
        // One step beyond the left, right, bottom and top edges in turn.
        for (auto [x, y] : {std::pair{-1, 0}, {9, 0}, {0, 3}, {0, -1}}) {
            gr_put_pixel(g, x, y, 1);
            EXPECT_EQ(gr_get_pixel(g, x, y), -1);
        }
        bitmap_destroy(g);
    }
}

TEST_F(MapPixels, TranslucentColourOnOpaqueBlack32) {
    Graph *g = bitmap_new(0, 2, 1, 32);
    pixel<uint32_t>(g, 0, 0) = 0xff000000;
    gr_put_pixel(g, 0, 0, 0x80ff0000);
    // Red is 255 * 128 / 256 = 127, or 0x7f, rounded down. The result takes the alpha of the
    // colour, 0x80, and not the 0xff that was there.
    EXPECT_EQ(pixel<uint32_t>(g, 0, 0), 0x807f0000u);
    pixel<uint32_t>(g, 1, 0) = 0xff0000ff;
    gr_setalpha(128);   // drawing alpha scales an opaque colour the same way
    gr_put_pixel(g, 1, 0, 0xffff0000);
    // The new red weighs 128 and the old blue 127: 255 * 127 / 256 = 126, or 0x7e.
    EXPECT_EQ(pixel<uint32_t>(g, 1, 0), 0x807f007eu);
    bitmap_destroy(g);
}

TEST_F(MapPixels, ClippedPutNeedsAClip) {
    Graph *g = bitmap_new(0, 4, 4, 8);
    gr_clear(g);
    const Region clip{1, 1, 2, 2};
    // A null clip means draw nothing, not draw without limits.
    gr_put_pixelc(g, nullptr, 1, 1, 7);
    gr_put_pixelc(g, &clip, 0, 1, 7);
    // The second corner of a region is inclusive, so (2, 2) is still inside while column 0 is not.
    gr_put_pixelc(g, &clip, 2, 2, 7);
    EXPECT_EQ(gr_get_pixel(g, 1, 1), 0);
    EXPECT_EQ(gr_get_pixel(g, 0, 1), 0);
    EXPECT_EQ(gr_get_pixel(g, 2, 2), 7);
    bitmap_destroy(g);
}

TEST_F(MapPixels, ProgramPixelFunctions) {
    EXPECT_EQ(call(moddraw_get_pixel, {0, 0}), -1);   // no background yet
    // PUT_PIXEL answers 1 even with no background to draw on; only GET_PIXEL reveals it, with -1.
    EXPECT_EQ(call(moddraw_put_pixel, {0, 0, 5}), 1);
    background = bitmap_new(0, 8, 8, 32);
    gr_clear(background);
    EXPECT_EQ(call(moddraw_put_pixel, {3, 4, (int)0xff010203}), 1);
    EXPECT_EQ(call(moddraw_get_pixel, {3, 4}), (int)0xff010203);
    EXPECT_EQ(call(moddraw_get_pixel, {8, 4}), -1);

    const int code = call(modmap_map_new, {4, 4, 16});
    EXPECT_EQ(call(moddraw_map_put_pixel, {0, code, 1, 2, 0x4321}), 1);
    EXPECT_EQ(call(moddraw_map_get_pixel, {0, code, 1, 2}), 0x4321);
    EXPECT_EQ(call(moddraw_map_put_pixel, {0, 7777, 1, 2, 1}), 0);
    EXPECT_EQ(call(moddraw_map_get_pixel, {0, 7777, 1, 2}), -1);
}

TEST_F(MapPixels, ColoursInTheScreensAndAGivenDepth) {
    EXPECT_EQ((uint32_t)call(modmap_rgb, {1, 2, 3}), gr_rgb(1, 2, 3));
    EXPECT_EQ((uint32_t)call(modmap_rgba, {1, 2, 3, 4}), gr_rgba(1, 2, 3, 4));
    // Full red in 16 bits is five ones at the top: 31 << 11 = 0xf800.
    EXPECT_EQ((uint32_t)call(modmap_rgb_depth, {255, 0, 0, 16}), 0xf800u);
    EXPECT_EQ((uint32_t)call(modmap_rgba_depth, {0, 0, 255, 9, 32}), 0x090000ffu);
    // At depth 8 the result is a palette index, so it must match the nearest colour search.
    EXPECT_EQ(call(modmap_rgb_depth, {255, 255, 255, 8}), gr_find_nearest_color(255, 255, 255));

    const int r = var(), g = var(), b = var(), a = var();
    EXPECT_EQ(call(modmap_get_rgba, {(int)0x80102030, r, g, b, a}), 1);
    EXPECT_EQ(value(r), 0x10);
    EXPECT_EQ(value(g), 0x20);
    EXPECT_EQ(value(b), 0x30);
    EXPECT_EQ(value(a), 0x80);
    EXPECT_EQ(call(modmap_get_rgb_depth, {0xf800, r, g, b, 16}), 1);
    // Five bits cannot hold 255 exactly; the bound accepts expansion either to 248 or to the full
    // range.
    EXPECT_GE(value(r), 248);
    EXPECT_EQ(value(g), 0);
    // Address 0 skips only green; red and blue are still written and the call succeeds.
    EXPECT_EQ(call(modmap_get_rgb, {(int)0xff405060, r, 0, b}), 1);   // bad address skipped
    EXPECT_EQ(value(r), 0x40);
    EXPECT_EQ(value(b), 0x60);
}

TEST_F(MapPixels, FadeFunctionsStartTheOverlayFade) {
    // The fade state is shared, so it is reset before and after the test.
    gr_frame_reset();
    EXPECT_EQ(call(modmap_fade_out, {}), 1);
    // Element 3 is the opacity of the overlay: 255 covers the picture for a fade out, and 0
    // uncovers it for a fade in.
    EXPECT_EQ(gr_fade_state().to[3], 255);
    EXPECT_EQ(gr_fade_state().inc, 8);
    EXPECT_EQ(call(modmap_fade, {10, 20, 30, 40, 5}), 1);
    EXPECT_EQ(gr_fade_state().to[0], 10);
    EXPECT_EQ(gr_fade_state().to[3], 40);
    EXPECT_EQ(call(modmap_fade_in, {}), 1);
    EXPECT_EQ(gr_fade_state().to[3], 0);
    gr_frame_reset();
}

}  // namespace
