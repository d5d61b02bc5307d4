// Shared textures of small graphs, on a software renderer with geometry
// batching switched on (the accelerated path's draw calls, countable and
// readable here): tiles of one FPG and the letters of one text each draw in
// one call, a graph changed after its upload shows its new pixels, pages
// grow and go with their last graph, and pages of a replaced renderer are
// never touched.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "asset_test_support.h"
#include "assets/font.h"
#include "assets/fpg.h"
#include "assets/pixel.h"
#include "assets/text.h"
#include "graphics/blit.h"
#include "graphics/screen_batch.h"
#include "graphics/texture.h"
#include "graphics/texture_atlas.h"

namespace {

constexpr int W = 160, H = 96, TILE = 16;

class GfxAtlas : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        use(renderer);
    }
    void TearDown() override {
        gr_batch_end();
        gr_texture_set_renderer(nullptr, 0, 0);   // textures left are the renderer's to free
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        AssetTest::TearDown();
    }
    static void use(SDL_Renderer *r) {
        gr_texture_set_renderer(r, 0, 0);
        gr_batch_set_geometry(true);
    }

    // An FPG of `count` opaque 16 x 16 tiles, codes 1.., tile i coloured
    // colour(i) but for a white top-left pixel; its library number.
    int tile_library(int count) {
        const int lib = grlib_new();
        for (int i = 1; i <= count; i++) {
            Graph *g = bitmap_new(i, TILE, TILE, 32);
            for (int y = 0; y < TILE; y++)
                for (int x = 0; x < TILE; x++) pixel<uint32_t>(g, x, y) = x || y ? colour(i) : 0xffffffffu;
            EXPECT_EQ(grlib_add_map(lib, g), i);
        }
        const std::string file = path("tiles.fpg");
        EXPECT_EQ(gr_save_fpg(lib, file.c_str()), 1);
        grlib_destroy(lib);
        return gr_load_fpg(file.c_str());
    }
    static uint32_t colour(int i) { return 0xff000000u | ((uint32_t)(i * 0x2f1b37) & 0xffffffu); }

    // Draws, then the geometry calls the draws took (the batch is ended).
    template <class Draw> uint64_t calls_of(Draw draw) {
        gr_batch_end();
        const uint64_t before = gr_batch_calls();
        draw();
        gr_batch_end();
        SDL_RenderFlush(renderer);
        return gr_batch_calls() - before;
    }
    uint32_t screen(int x, int y) const { return ((uint32_t *)((uint8_t *)surface->pixels + y * surface->pitch))[x]; }
    void clear() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }

    SDL_Surface *surface = nullptr;
    SDL_Renderer *renderer = nullptr;
};

TEST_F(GfxAtlas, TilesOfOneFpgAndLettersOfOneTextDrawInOneCall) {
    const int lib = tile_library(5);
    ASSERT_GE(lib, 0);
    // A 9 x 5 map whose neighbours are all different tiles.
    const int cols = 9, rows = 5;
    auto code_at = [](int c, int r) { return (c + 2 * r) % 5 + 1; };
    clear();
    EXPECT_EQ(calls_of([&] {
                  for (int r = 0; r < rows; r++)
                      for (int c = 0; c < cols; c++)
                          gr_blit(nullptr, nullptr, c * TILE, r * TILE, 0, 255, 255, 255, bitmap_get(lib, code_at(c, r)));
              }),
              1u);
    EXPECT_EQ(gr_atlas_page_count(), 1);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++) {
            // Tiles are drawn centred: tile (c, r) covers from (c * 16 - 8, r * 16 - 8).
            const int x0 = c * TILE - TILE / 2, y0 = r * TILE - TILE / 2;
            if (x0 < 0 || y0 < 0) continue;
            SCOPED_TRACE(testing::Message() << "tile " << c << "," << r);
            EXPECT_EQ(screen(x0, y0), 0xffffffffu);
            EXPECT_EQ(screen(x0 + 1, y0 + 7), colour(code_at(c, r)));
            EXPECT_EQ(screen(x0 + 15, y0 + 15), colour(code_at(c, r)));
        }

    gr_font_init();
    ASSERT_NE(gr_font_get(0), nullptr);
    clear();
    EXPECT_EQ(calls_of([] { EXPECT_EQ(gr_text_put(nullptr, nullptr, 0, 2, 40, "Hello, tiles and letters!"), 1); }), 1u);
    bool lit = false;
    for (int x = 0; x < W && !lit; x++)
        for (int y = 40; y < H && !lit; y++) lit = (screen(x, y) & 0xffffff) != 0;
    EXPECT_TRUE(lit) << "the text left no pixel";
    gr_font_shutdown();
}

TEST_F(GfxAtlas, AGraphChangedAfterItsUploadDrawsItsNewPixels) {
    const int lib = tile_library(3);
    ASSERT_GE(lib, 0);
    auto draw_row = [&] {
        for (int code = 1; code <= 3; code++)
            gr_blit(nullptr, nullptr, code * 20, 20, 0, 255, 255, 255, bitmap_get(lib, code));
    };
    clear();
    calls_of(draw_row);
    ASSERT_EQ(screen(40 - 8 + 5, 20 - 8 + 5), colour(2));
    // Every edge pixel changes too: the border round the tile follows it.
    Graph *g = bitmap_get(lib, 2);
    for (int i = 0; i < TILE; i++) {
        gr_put_pixel(g, i, 0, 0xff00ff00u);
        gr_put_pixel(g, i, TILE - 1, 0xff00ff00u);
    }
    gr_put_pixel(g, 5, 5, 0xff0000ffu);
    clear();
    calls_of(draw_row);
    EXPECT_EQ(screen(40 - 8 + 5, 20 - 8 + 5), 0xff0000ffu);
    EXPECT_EQ(screen(40 - 8 + 3, 20 - 8), 0xff00ff00u);
    EXPECT_EQ(screen(40 - 8 + 3, 20 + 7), 0xff00ff00u);
    EXPECT_EQ(screen(20 - 8 + 5, 20 - 8 + 5), colour(1));
    EXPECT_EQ(screen(60 - 8 + 5, 20 - 8 + 5), colour(3));
    EXPECT_EQ(screen(60 - 8 + 3, 20 - 8), colour(3));
}

TEST_F(GfxAtlas, PagesGrowForTheirGroupAndGoWithTheirLastGraph) {
    const uint32_t group = gr_atlas_new_group();
    std::vector<Graph *> graphs;
    for (int i = 0; i < 40; i++) {   // 40 graphs of 60 x 60 need a 512 page
        Graph *g = bitmap_new(0, 60, 60, 32);
        for (int y = 0; y < 60; y++)
            for (int x = 0; x < 60; x++) pixel<uint32_t>(g, x, y) = colour(i + 1);
        bitmap_set_atlas_group(g, group);
        graphs.push_back(g);
    }
    Graph *large = bitmap_new(0, ATLAS_GRAPH_SIDE + 1, 4, 32);
    fill<uint32_t>(large, [](int, int) -> uint32_t { return 0xff123456u; });
    bitmap_set_atlas_group(large, group);
    for (Graph *g : graphs) calls_of([&] { gr_blit(nullptr, nullptr, 30, 30, 0, 255, 255, 255, g); });
    calls_of([&] { gr_blit(nullptr, nullptr, 80, 80, 0, 255, 255, 255, large); });
    EXPECT_EQ(gr_atlas_page_count(), 1);
    EXPECT_EQ(large->atlas_page, nullptr) << "a large graph keeps its own texture";
    SDL_Rect rect;
    int side = 0;
    ASSERT_TRUE(gr_atlas_source(graphs[0], &rect, &side));
    EXPECT_EQ(side, 512);
    for (size_t i = 0; i < graphs.size(); i++) {
        EXPECT_EQ(graphs[i]->texture, graphs[0]->texture);
        clear();
        calls_of([&] { gr_blit(nullptr, nullptr, 30, 30, 0, 255, 255, 255, graphs[i]); });
        EXPECT_EQ(screen(1, 1), colour((int)i + 1)) << "graph " << i;
        EXPECT_EQ(screen(58, 58), colour((int)i + 1)) << "graph " << i;
    }
    bitmap_destroy(large);
    for (Graph *g : graphs) bitmap_destroy(g);
    EXPECT_EQ(gr_atlas_page_count(), 0);
}

TEST_F(GfxAtlas, PagesOfAReplacedRendererAreNeverTouched) {
    const int lib = tile_library(2);
    ASSERT_GE(lib, 0);
    calls_of([&] { gr_blit(nullptr, nullptr, 8, 8, 0, 255, 255, 255, bitmap_get(lib, 1)); });
    ASSERT_EQ(gr_atlas_page_count(), 1);
    SDL_Surface *other_surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer *other = SDL_CreateSoftwareRenderer(other_surface);
    ASSERT_NE(other, nullptr);
    use(other);
    SDL_DestroyRenderer(renderer);   // and the old page's texture with it
    renderer = other;
    SDL_FreeSurface(surface);
    surface = other_surface;
    // The first graph leaves the dead page (emptying it), the second never had one.
    clear();
    calls_of([&] {
        gr_blit(nullptr, nullptr, 8, 8, 0, 255, 255, 255, bitmap_get(lib, 1));
        gr_blit(nullptr, nullptr, 24, 8, 0, 255, 255, 255, bitmap_get(lib, 2));
    });
    EXPECT_EQ(gr_atlas_page_count(), 1);
    EXPECT_EQ(screen(3, 3), colour(1));
    EXPECT_EQ(screen(19, 3), colour(2));
}

}  // namespace
