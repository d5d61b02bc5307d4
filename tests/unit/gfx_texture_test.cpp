// Graph textures on a software renderer: the tile grid for a small maximum
// texture size, uploads of 16- and 32-bit pixels (colour key included),
// graphs made off the renderer's thread, and renderer replacement.
#include <gtest/gtest.h>

#include <SDL.h>

#include <thread>
#include <vector>

#include "graphics/texture.h"
#include "gfx_test_support.h"

namespace {

// Runs the texture code on SDL's software renderer, which draws into a plain surface whose pixels
// the tests read back. SetUp registers a maximum texture size of 16 x 16, so even small graphs
// need several tiles: g->texture is the top left one and g->pieces lists the rest. The usual path
// is to make a graph, write its pixels, set texture_stale, call bitmap_texture_ready to upload,
// then draw and compare. The thread running the test is the renderer's thread, where textures are
// created and released.
class GfxTexture : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // Larger than the biggest graph drawn, 40 x 20, and in ARGB8888, so screen() reads each
        // pixel as one 0xAARRGGBB number.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        gr_texture_set_renderer(renderer, 16, 16);
    }
    void TearDown() override {
        // The renderer is unregistered before it is destroyed, so the texture code holds no dead
        // pointer. The surface goes after the renderer that draws into it.
        gr_texture_set_renderer(nullptr, 0, 0);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        GfxTest::TearDown();
    }

    static void size_of(SDL_Texture *t, int *w, int *h) { SDL_QueryTexture(t, nullptr, nullptr, w, h); }
    // Draws every tile at its place over a background colour.
    void draw(Graph *g, uint32_t background_colour) {
        SDL_FillRect(surface, nullptr, background_colour);
        int w, h;
        size_of(g->texture, &w, &h);
        SDL_Rect at{0, 0, w, h};
        SDL_RenderCopy(renderer, g->texture, nullptr, &at);
        for (TexturePiece *p = g->pieces; p; p = p->next) {
            size_of(p->texture, &w, &h);
            at = {p->x, p->y, w, h};
            SDL_RenderCopy(renderer, p->texture, nullptr, &at);
        }
        // SDL may queue the copies, and presenting carries them out. Without it screen() could
        // read the surface before the tiles arrive.
        SDL_RenderPresent(renderer);
    }
    uint32_t screen(int x, int y) {
        // The pitch is in bytes, so the row offset is added before the cast to 32-bit pixels.
        return ((uint32_t *)((uint8_t *)surface->pixels + y * surface->pitch))[x];
    }

    SDL_Surface *surface = nullptr;
    SDL_Renderer *renderer = nullptr;
};

TEST_F(GfxTexture, LargeGraphsAreCutIntoTiles) {
    // Tile counts round up and the last tile takes what is left: 33 / 16 gives 3 columns with a
    // last width of 33 - 32 = 1, and 40 x 20 gives 3 x 2 tiles ending in 8 x 4.
    struct Case {
        int w, h, cols, rows, last_w, last_h;
    } cases[] = {
        {16, 16, 1, 1, 16, 16}, {32, 8, 2, 1, 16, 8}, {33, 8, 3, 1, 1, 8},
        {40, 20, 3, 2, 8, 4},   {5, 33, 1, 3, 5, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Graph *g = bitmap_new(0, c.w, c.h, 32);
        ASSERT_NE(g, nullptr);
        ASSERT_NE(g->texture, nullptr);
        int w, h;
        size_of(g->texture, &w, &h);
        EXPECT_EQ(w, std::min(c.w, 16));
        EXPECT_EQ(h, std::min(c.h, 16));
        std::vector<TexturePiece *> pieces;
        for (TexturePiece *p = g->pieces; p; p = p->next) pieces.push_back(p);
        ASSERT_EQ((int)pieces.size(), c.cols * c.rows - 1);
        for (int i = 0; i < (int)pieces.size(); i++) {   // row by row, skipping tile (0, 0)
            // The list leaves out tile 0, hence the shift by one. In the 40 x 20 graph, piece 2 is
            // tile 3, which starts the second row at x = 3 % 3 * 16 = 0, y = 3 / 3 * 16 = 16.
            int tile = i + 1;
            EXPECT_EQ(pieces[i]->x, tile % c.cols * 16);
            EXPECT_EQ(pieces[i]->y, tile / c.cols * 16);
            ASSERT_NE(pieces[i]->texture, nullptr);
        }
        if (!pieces.empty()) {
            size_of(pieces.back()->texture, &w, &h);
            EXPECT_EQ(w, c.last_w);
            EXPECT_EQ(h, c.last_h);
        }
        bitmap_destroy(g);
    }
}

TEST_F(GfxTexture, UploadsEveryTileAndKeepsZeroTransparent) {
    Graph *g16 = bitmap_new(0, 40, 20, 16);
    // The largest value is 39 * 1500 + 19 * 37 + 1 = 59204, which fits 16 bits, so a pixel is zero
    // only where (x + y) is a multiple of 7.
    fill<uint16_t>(g16, [](int x, int y) { return (uint16_t)((x + y) % 7 ? x * 1500 + y * 37 + 1 : 0); });
    Graph *g32 = bitmap_new(0, 40, 20, 32);
    fill<uint32_t>(g32, [](int x, int y) { return 0xff000000u | (uint32_t)(x * 6151 + y * 101); });
    for (Graph *g : {g16, g32}) {
        // The pixels were written after the textures were made, so the graph is marked by hand.
        // bitmap_texture_ready then uploads and clears the mark.
        g->texture_stale = 1;
        ASSERT_TRUE(bitmap_texture_ready(g));
        EXPECT_EQ(g->texture_stale, 0);
        draw(g, 0xff00ff00);
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 40; x++) {
                uint32_t want;
                if (g == g32) {
                    want = pixel<uint32_t>(g, x, y);
                } else {
                    uint32_t c = pixel<uint16_t>(g, x, y);
                    // The 5 and 6 bit channels move to the top of their bytes and the low bits
                    // stay zero, so full red comes out as 0xf8 and not 0xff.
                    want = c ? 0xff000000u | (c & 0xf800) << 8 | (c & 0x07e0) << 5 | (c & 0x1f) << 3
                             : 0xff00ff00;   // the background shows through
                }
                ASSERT_EQ(screen(x, y), want) << g->format->depth << " at " << x << "," << y;
            }
        bitmap_destroy(g);
    }
}

TEST_F(GfxTexture, OnlyTextureDepthsGetTextures) {
    for (int depth : {1, 8}) {
        Graph *g = bitmap_new(0, 4, 4, depth);
        EXPECT_EQ(g->texture, nullptr);
        EXPECT_FALSE(bitmap_texture_ready(g));
        bitmap_update_texture(g);   // nothing to do
        bitmap_destroy(g);
    }
    // A streaming graph has a texture but no pixel buffer, and its texture is planar YUV although
    // a depth of 32 was asked for.
    Graph *v = bitmap_new_streaming(0, 8, 6, 32);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->data, nullptr);
    Uint32 format;
    int access;
    ASSERT_EQ(SDL_QueryTexture(v->texture, &format, &access, nullptr, nullptr), 0);
    EXPECT_EQ(format, (Uint32)SDL_PIXELFORMAT_IYUV);
    EXPECT_EQ(access, SDL_TEXTUREACCESS_STREAMING);
    EXPECT_TRUE(bitmap_texture_ready(v));
    bitmap_destroy(v);
}

TEST_F(GfxTexture, GraphsFromOtherThreadsGetTexturesAtTheirFirstDraw) {
    Graph *made = nullptr;
    Graph *on_main = bitmap_new(0, 20, 4, 32);
    ASSERT_NE(on_main->texture, nullptr);
    // SDL rendering calls belong on the renderer's thread. A graph made elsewhere therefore starts
    // without a texture, and one destroyed elsewhere leaves its textures to be released later.
    std::thread loader([&] {
        made = bitmap_new(0, 20, 4, 32);
        bitmap_destroy(on_main);   // its textures are released later, on the renderer's thread
    });
    // The join comes before made is read, as nothing else orders the loader's write with this
    // thread.
    loader.join();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->texture, nullptr);
    gr_texture_flush();
    // texture_stale is not set here: the first bitmap_texture_ready has to create the tiles and
    // also upload these pixels.
    fill<uint32_t>(made, [](int x, int) { return 0xff000000u | (uint32_t)x; });
    ASSERT_TRUE(bitmap_texture_ready(made));
    ASSERT_NE(made->texture, nullptr);
    ASSERT_NE(made->pieces, nullptr);
    draw(made, 0);
    // x = 19 is 0x13 and lies in the second tile, so this covers the piece as well as the first
    // texture.
    EXPECT_EQ(screen(19, 3), 0xff000013u);
    bitmap_destroy(made);
}

TEST_F(GfxTexture, TexturesOfAGoneRendererAreNeverTouched) {
    Graph *g = bitmap_new(0, 20, 20, 16);
    ASSERT_NE(g->texture, nullptr);
    gr_texture_set_renderer(nullptr, 0, 0);
    SDL_DestroyRenderer(renderer);   // takes its textures with it
    // Kept in the member, so TearDown destroys this renderer and not the one already gone.
    renderer = SDL_CreateSoftwareRenderer(surface);
    gr_texture_set_renderer(renderer, 0, 0);   // unlimited size
    fill<uint16_t>(g, [](int, int) { return (uint16_t)0xf800; });
    // The graph still carries pointers to textures that died with the old renderer. They must be
    // dropped without being passed to SDL.
    g->texture_stale = 1;
    ASSERT_TRUE(bitmap_texture_ready(g));   // new textures on the new renderer
    // Under the 16 x 16 limit this graph had 2 * 2 - 1 = 3 pieces. Without a limit one texture
    // holds all 20 x 20 pixels.
    EXPECT_EQ(g->pieces, nullptr);
    draw(g, 0);
    EXPECT_EQ(screen(19, 19), 0xfff80000u);
    bitmap_destroy(g);
}

}  // namespace
