// The same sprite scene drawn through the blitter on SDL's software
// renderer and on its OpenGL renderer (SDL's offscreen video driver, GL
// through EGL), read back as screenshots are (SDL_RenderReadPixels).
//
// Tolerance: GL blends in normalised floating point where the software
// renderer rounds its integer blend, so translucent pixels may differ by up
// to 2 levels a channel; every pixel of unturned, unscaled sprites must be
// within that. Turned and scaled sprites are rasterised and sampled by
// different rules (GL samples texel centres of a transformed quad, the
// software renderer rotates a scaled copy), so their edge pixels differ:
// there at least 95 % of the pixels must be within 2 levels. On GL the
// scene's graphs sharing one atlas page draw exactly as with textures of
// their own, with nearest and with linear sampling. Without GL through EGL
// (no driver, no display server of any kind) the tests skip.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "graphics/blit.h"
#include "graphics/region.h"
#include "graphics/screen_batch.h"
#include "graphics/texture.h"
#include "graphics/texture_atlas.h"
#include "gfx_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The GL driver keeps allocations past its unloading (not ours to free):
// the leak checker ignores what is allocated while one of these lives.
struct DriverAllocations {
#if defined(__SANITIZE_ADDRESS__)
    DriverAllocations() { __lsan_disable(); }
    ~DriverAllocations() { __lsan_enable(); }
#endif
};

constexpr int W = 128, H = 64;

class RenderGl : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("gl", 0, 0, W, H, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        gr_texture_set_renderer(nullptr, 0, 0);
        for (Graph *g : graphs) bitmap_destroy(g);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_RENDER_SCALE_QUALITY);
        GfxTest::TearDown();
    }

    Graph *sprite(int w, int h, uint32_t (*colour)(int x, int y)) {
        Graph *g = bitmap_new(0, w, h, 32);
        fill<uint32_t>(g, colour);
        g->texture_stale = 1;
        bitmap_set_atlas_group(g, group);
        graphs.push_back(g);
        return g;
    }

    // Left half (x < 64): sprites at their own size; right half: turned and
    // scaled ones.
    void draw_scene() {
        Graph *solid = sprite(12, 10, [](int x, int y) -> uint32_t { return x < 6 ? 0xffe02010u : 0xff10e0a0u + (uint32_t)y; });
        Graph *glass = sprite(16, 16, [](int x, int y) -> uint32_t { return (x + y) % 5 ? 0x90ff8000u : 0; });
        Region clip = {20, 30, 50, 55};
        gr_blit(nullptr, nullptr, 10, 10, 0, 255, 255, 255, solid);
        gr_blit(nullptr, nullptr, 30, 12, B_HMIRROR | B_VMIRROR, 255, 255, 255, solid);
        gr_blit(nullptr, nullptr, 14, 20, 0, 255, 255, 255, glass);
        gr_blit(nullptr, nullptr, 40, 20, B_ALPHA | (128 << 8), 255, 128, 64, glass);
        gr_blit(nullptr, nullptr, 44, 26, B_ABLEND, 255, 255, 255, solid);
        gr_blit(nullptr, &clip, 22, 36, 0, 255, 255, 255, glass);
        gr_blit(nullptr, nullptr, 10, 50, B_NOCOLORKEY, 255, 255, 255, glass);
        gr_rotated_blit(nullptr, nullptr, 80, 16, 0, 30000, 150, 150, 255, 255, 255, solid);
        gr_rotated_blit(nullptr, nullptr, 104, 16, B_HMIRROR, 90000, 100, 200, 255, 255, 255, glass);
        gr_rotated_blit(nullptr, nullptr, 84, 46, 0, 0, 200, 100, 255, 255, 255, glass);
        gr_rotated_blit(nullptr, nullptr, 110, 46, B_ALPHA | (200 << 8), -45000, 80, 80, 255, 255, 255, solid);
        gr_batch_end();
    }

    std::vector<uint32_t> shot(SDL_Renderer *r) {
        std::vector<uint32_t> px((size_t)W * H);
        EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), W * 4), 0) << SDL_GetError();
        return px;
    }

    std::vector<uint32_t> draw_on(SDL_Renderer *r, bool geometry) {
        SDL_RendererInfo info;
        SDL_GetRendererInfo(r, &info);
        gr_texture_set_renderer(r, info.max_texture_width, info.max_texture_height);
        gr_batch_set_geometry(geometry);
        SDL_SetRenderDrawColor(r, 20, 40, 60, 255);
        SDL_RenderClear(r);
        draw_scene();
        return shot(r);
    }

    // The GL renderer, or none (the test is then skipped).
    SDL_Renderer *gl_renderer() {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        return SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    }

    SDL_Window *window = nullptr;
    std::vector<Graph *> graphs;
    uint32_t group = 0;   // atlas group of the sprites made
};

int channel_difference(uint32_t a, uint32_t b) {
    int d = 0;
    for (int sh = 0; sh < 24; sh += 8) d = std::max(d, std::abs((int)(a >> sh & 255) - (int)(b >> sh & 255)));
    return d;
}

TEST_F(RenderGl, SpriteSceneMatchesTheSoftwareRenderer) {
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer *soft = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(soft, nullptr) << SDL_GetError();
    std::vector<uint32_t> want = draw_on(soft, false);
    gr_texture_set_renderer(nullptr, 0, 0);
    SDL_DestroyRenderer(soft);
    SDL_FreeSurface(surface);

    [[maybe_unused]] DriverAllocations driver;  // a scope guard: the GL driver's allocations are its own
    SDL_Renderer *gl = gl_renderer();
    if (!gl) GTEST_SKIP() << "OpenGL through EGL is not available here: " << SDL_GetError();
    std::vector<uint32_t> got = draw_on(gl, true);
    gr_texture_set_renderer(nullptr, 0, 0);
    SDL_DestroyRenderer(gl);

    int turned = 0, turned_close = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            int d = channel_difference(got[(size_t)y * W + x], want[(size_t)y * W + x]);
            if (x < 64) {
                ASSERT_LE(d, 2) << "at " << x << "," << y;
            } else {
                turned++;
                turned_close += d <= 2;
            }
        }
    EXPECT_GE(turned_close * 100, turned * 95) << turned_close << " of " << turned;
}

TEST_F(RenderGl, GraphsSharingAnAtlasPageDrawAsWithTexturesOfTheirOwn) {
    [[maybe_unused]] DriverAllocations driver;
    SDL_Renderer *gl = gl_renderer();
    if (!gl) GTEST_SKIP() << "OpenGL through EGL is not available here: " << SDL_GetError();
    for (const char *quality : {"nearest", "linear"}) {
        SCOPED_TRACE(quality);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, quality);
        group = 0;
        std::vector<uint32_t> own = draw_on(gl, true);
        group = gr_atlas_new_group();
        std::vector<uint32_t> shared = draw_on(gl, true);
        ASSERT_NE(graphs.back()->atlas_page, nullptr);
        EXPECT_EQ(graphs.back()->atlas_page, graphs[graphs.size() - 2]->atlas_page);
        int differing = 0;
        for (size_t i = 0; i < own.size(); i++) differing += own[i] != shared[i];
        EXPECT_EQ(differing, 0);
    }
    gr_texture_set_renderer(nullptr, 0, 0);
    SDL_DestroyRenderer(gl);
}

}  // namespace
