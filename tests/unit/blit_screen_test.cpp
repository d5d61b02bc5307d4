// The renderer path drawn on a software renderer over a surface: placement
// with and without mirroring, clip regions, blend modes, alpha and colour
// modulation, texture pieces, and the rotated draw.
#include <gtest/gtest.h>

#include <SDL.h>

#include "graphics/blit.h"
#include "graphics/region.h"
#include "graphics/screen_batch.h"
#include "graphics/texture.h"
#include "gfx_test_support.h"

namespace {

constexpr uint32_t BACK = 0xff204060;

class BlitScreen : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        gr_texture_set_renderer(renderer, 0, 0);
        SDL_FillRect(surface, nullptr, BACK);
    }
    void TearDown() override {
        gr_texture_set_renderer(nullptr, 0, 0);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        GfxTest::TearDown();
    }
    uint32_t screen(int x, int y) {
        gr_batch_flush();
        SDL_RenderFlush(renderer);
        return ((uint32_t *)((uint8_t *)surface->pixels + y * surface->pitch))[x];
    }
    // Left half red, right half green, opaque; optional centre.
    static Graph *halves(int w, int h) {
        Graph *g = bitmap_new(0, w, h, 32);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) pixel<uint32_t>(g, x, y) = x < w / 2 ? 0xffff0000u : 0xff00ff00u;
        g->texture_stale = 1;
        return g;
    }
    SDL_Surface *surface = nullptr;
    SDL_Renderer *renderer = nullptr;
};

TEST_F(BlitScreen, PlacementAndMirroring) {
    Graph *g = halves(32, 32);
    bitmap_set_cpoint(g, 0, 0, 0);
    gr_blit(nullptr, nullptr, 10, 10, 0, 255, 255, 255, g);
    EXPECT_EQ(screen(9, 10), BACK);
    EXPECT_EQ(screen(10, 10), 0xffff0000u);
    EXPECT_EQ(screen(41, 41), 0xff00ff00u);
    EXPECT_EQ(screen(42, 41), BACK);
    // Mirrored: the rectangle starts at 10 + 0 - 32 = -22 and ends at 9,
    // flipped: column 9 shows source column 0, column 0 source column 9.
    SDL_FillRect(surface, nullptr, BACK);
    Graph *marked = halves(32, 32);
    bitmap_set_cpoint(marked, 0, 0, 0);
    pixel<uint32_t>(marked, 9, 0) = 0xff0000ffu;
    gr_blit(nullptr, nullptr, 10, 10, B_HMIRROR, 255, 255, 255, marked);
    EXPECT_EQ(screen(9, 10), 0xffff0000u);
    EXPECT_EQ(screen(0, 10), 0xff0000ffu);
    bitmap_destroy(marked);
    EXPECT_EQ(screen(10, 10), BACK);
    // Clip region: nothing outside it.
    SDL_FillRect(surface, nullptr, BACK);
    Region clip = {20, 20, 29, 29};
    gr_blit(nullptr, &clip, 10, 10, 0, 255, 255, 255, g);
    EXPECT_EQ(screen(19, 25), BACK);
    EXPECT_EQ(screen(20, 20), 0xffff0000u);
    EXPECT_EQ(screen(29, 29), 0xff00ff00u);
    EXPECT_EQ(screen(30, 29), BACK);
    // The clip stays set for the draws after it until the batch ends.
    EXPECT_TRUE(SDL_RenderIsClipEnabled(renderer));
    gr_batch_end();
    EXPECT_FALSE(SDL_RenderIsClipEnabled(renderer));
    bitmap_destroy(g);
}

TEST_F(BlitScreen, BlendModesAlphaAndColour) {
    Graph *g = bitmap_new(0, 4, 4, 32);
    fill<uint32_t>(g, [](int x, int) -> uint32_t { return x == 0 ? 0u : 0x80ffffffu; });
    g->texture_stale = 1;
    struct Case {
        int flags, mr, mg, mb;
        uint32_t want_px1, want_px0;   // pixel of column 1 and of the transparent column 0
    } cases[] = {
        {0, 255, 255, 255, 0xff8f9faf, BACK},                      // alpha blend
        {B_SBLEND, 255, 255, 255, 0xff8f9faf, BACK},               // no subtractive mode: as alpha blend
        {B_NOCOLORKEY, 255, 255, 255, 0x80ffffff, 0x00000000},     // plain copy
        {B_ABLEND, 255, 255, 255, 0xff9fbfdf, BACK},               // additive
        {B_ALPHA | (0 << 8), 255, 255, 255, BACK, BACK},           // alpha 0
        {0, 0, 255, 0, 0xff109f30, BACK},                          // colour modulation
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        SDL_FillRect(surface, nullptr, BACK);
        gr_blit(nullptr, nullptr, 2, 2, c.flags, c.mr, c.mg, c.mb, g);
        EXPECT_NEAR((int)(screen(1, 0) >> 16 & 255), (int)(c.want_px1 >> 16 & 255), 2);
        EXPECT_NEAR((int)(screen(1, 0) >> 8 & 255), (int)(c.want_px1 >> 8 & 255), 2);
        EXPECT_NEAR((int)(screen(1, 0) & 255), (int)(c.want_px1 & 255), 2);
        EXPECT_EQ(screen(0, 0) & 0xffffff, c.want_px0 & 0xffffff);
    }
    bitmap_destroy(g);
}

TEST_F(BlitScreen, EightBitGraphsAreNotDrawnAndPiecesAre) {
    Graph *g8 = bitmap_new(0, 8, 8, 8);
    fill<uint8_t>(g8, [](int, int) -> uint8_t { return 15; });
    gr_blit(nullptr, nullptr, 4, 4, 0, 255, 255, 255, g8);
    EXPECT_EQ(screen(4, 4), BACK);
    bitmap_destroy(g8);
    // Tiles of at most 16 x 16: every piece lands at its offset.
    gr_texture_set_renderer(renderer, 16, 16);
    Graph *big = halves(40, 40);
    bitmap_set_cpoint(big, 0, 0, 0);
    gr_blit(nullptr, nullptr, 0, 0, 0, 255, 255, 255, big);
    EXPECT_EQ(screen(0, 0), 0xffff0000u);
    EXPECT_EQ(screen(19, 30), 0xffff0000u);
    EXPECT_EQ(screen(39, 39), 0xff00ff00u);
    EXPECT_EQ(screen(40, 39), BACK);
    bitmap_destroy(big);
}

TEST_F(BlitScreen, RotatedAndScaled) {
    Graph *g = halves(16, 8);
    // Doubled about the centre: 32 x 16 around (32, 32).
    gr_rotated_blit(nullptr, nullptr, 32, 32, 0, 0, 200, 200, 255, 255, 255, g);
    EXPECT_EQ(screen(16, 24), 0xffff0000u);
    EXPECT_EQ(screen(47, 39), 0xff00ff00u);
    EXPECT_EQ(screen(15, 24), BACK);
    EXPECT_EQ(screen(48, 39), BACK);
    // A quarter turn counter-clockwise: red (left) goes to the bottom.
    SDL_FillRect(surface, nullptr, BACK);
    gr_rotated_blit(nullptr, nullptr, 32, 32, 0, 90000, 200, 200, 255, 255, 255, g);
    EXPECT_EQ(screen(32, 44), 0xffff0000u);
    EXPECT_EQ(screen(32, 20), 0xff00ff00u);
    EXPECT_EQ(screen(20, 32), BACK);
    // Mirrored: the centre stays on (x, y) and the halves swap.
    SDL_FillRect(surface, nullptr, BACK);
    bitmap_set_cpoint(g, 0, 2, 2);
    gr_rotated_blit(nullptr, nullptr, 32, 32, B_HMIRROR, 0, 100, 100, 255, 255, 255, g);
    EXPECT_EQ(screen(31, 32), 0xffff0000u);   // source column 1 lands left of x
    EXPECT_EQ(screen(20, 32), 0xff00ff00u);
    EXPECT_EQ(screen(34, 32), BACK);
    // Size 0 draws nothing.
    SDL_FillRect(surface, nullptr, BACK);
    gr_rotated_blit(nullptr, nullptr, 32, 32, 0, 0, 0, 100, 255, 255, 255, g);
    EXPECT_EQ(screen(32, 32), BACK);
    bitmap_destroy(g);
}

// A graph scaled far beyond the screen draws the part of it the clip shows
// (no screen-sized or larger intermediate picture), at any angle.
TEST_F(BlitScreen, ExtremeSizesAndAnglesDrawTheVisiblePart) {
    Graph *g = halves(16, 8);
    const int huge = 0x7fffffff;
    // Unrotated, the centre column boundary sits on x = 32.
    gr_rotated_blit(nullptr, nullptr, 32, 32, 0, 0, huge, huge, 255, 255, 255, g);
    EXPECT_EQ(screen(0, 0), 0xffff0000u);
    EXPECT_EQ(screen(31, 63), 0xffff0000u);
    EXPECT_EQ(screen(33, 0), 0xff00ff00u);
    EXPECT_EQ(screen(63, 63), 0xff00ff00u);
    // Only the clip region is touched.
    SDL_FillRect(surface, nullptr, BACK);
    Region clip = {10, 20, 19, 29};
    gr_rotated_blit(nullptr, &clip, 32, 32, B_HMIRROR, 0, huge, 100, 255, 255, 255, g);   // rows 28..35
    EXPECT_EQ(screen(10, 27), BACK);
    EXPECT_EQ(screen(9, 28), BACK);
    EXPECT_EQ(screen(10, 28), 0xff00ff00u);   // mirrored: green on the left
    EXPECT_EQ(screen(19, 29), 0xff00ff00u);
    EXPECT_EQ(screen(20, 29), BACK);
    EXPECT_EQ(screen(15, 30), BACK);
    // The most negative angle turns the picture without overflowing: the
    // screen is covered by the two halves.
    for (int flags : {0, B_HMIRROR | B_VMIRROR}) {
        SDL_FillRect(surface, nullptr, BACK);
        gr_rotated_blit(nullptr, nullptr, 32, 32, flags, INT32_MIN, huge, huge, 255, 255, 255, g);
        int red = 0, green = 0;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++) {
                uint32_t p = screen(x, y);
                red += p == 0xffff0000u, green += p == 0xff00ff00u;
            }
        EXPECT_EQ(red + green, 64 * 64) << flags;
        EXPECT_GT(red, 0);
        EXPECT_GT(green, 0);
    }
    bitmap_destroy(g);
}

}  // namespace
