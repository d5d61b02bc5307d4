// The screen lock and the frame's base: the lock builds the screen graph
// over the screen surface (once per surface) and clears the target, the
// render pass draws the background opaque under every object, and unlock
// presents only while locked.
#include <gtest/gtest.h>

#include "graphics/clear.h"
#include "render/render_pass.h"
#include "render/screen_lock.h"
#include "render/video.h"
#include "render_test_support.h"

namespace {

using namespace rendertest;

class RenderScreen : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        saved_screen = screen;
    }
    void TearDown() override {
        if (gr_screen_locked()) gr_unlock_screen();
        bitmap_destroy(scrbitmap);
        scrbitmap = nullptr;
        bitmap_destroy(background);
        background = nullptr;
        screen = saved_screen;
        RenderFixture::TearDown();
    }
    SDL_Surface *saved_screen = nullptr;
};

TEST_F(RenderScreen, LockBuildsTheScreenGraphOverTheSurfaceOnce) {
    screen = surface;
    SDL_FillRect(surface, nullptr, 0xff123456);
    EXPECT_EQ(gr_lock_screen(), 1);
    ASSERT_NE(scrbitmap, nullptr);
    EXPECT_EQ(scrbitmap->data, surface->pixels);
    EXPECT_EQ((int)scrbitmap->width, W);
    ASSERT_EQ(scrbitmap->cpoint_count, 1u);
    EXPECT_EQ(scrbitmap->cpoints[0].x, 0);
    EXPECT_EQ(screen_at(5, 5), 0xff000000u);   // target cleared
    Graph *built = scrbitmap;
    EXPECT_TRUE(gr_screen_locked());
    EXPECT_EQ(gr_lock_screen(), 1);   // already locked: nothing
    gr_unlock_screen();
    EXPECT_FALSE(gr_screen_locked());
    gr_lock_screen();
    EXPECT_EQ(scrbitmap, built);   // still wraps the same surface
    gr_unlock_screen();
}

TEST_F(RenderScreen, UnlockWithoutSurfaceKeepsTheLock) {
    screen = nullptr;
    gr_lock_screen();
    gr_unlock_screen();
    EXPECT_TRUE(gr_screen_locked());
    screen = surface;
    gr_unlock_screen();
    EXPECT_FALSE(gr_screen_locked());
}

TEST_F(RenderScreen, BackgroundIsDrawnOpaqueUnderTheObjects) {
    background = bitmap_new(0, W, H, 32);
    gr_clear(background);
    bitmap_set_cpoint(background, 0, 0, 0);
    pixel<uint32_t>(background, 1, 1) = 0xff0000ff;
    background->texture_stale = 1;
    Graph *g = solid(2, 2, 0xffff0000);
    spawn().set(GRAPH, g->code).set(X, 1).set(Y, 1);   // covers 0..1
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderClear(renderer);
    gr_render_pass();
    EXPECT_EQ(screen_at(1, 1), 0xffff0000u);   // the instance over the background
    EXPECT_EQ(screen_at(3, 3), 0u);            // background pixel 0 copied, not keyed
    EXPECT_EQ(screen_at(2, 1) & 0xffffff, 0u);
}

TEST_F(RenderScreen, EachPassClearsEvenWithoutUnlock) {
    Graph *g = solid(2, 2, 0xffff0000);
    TestInstance &i = spawn();
    i.set(GRAPH, g->code).set(X, 5).set(Y, 5);
    gr_render_pass();
    EXPECT_EQ(screen_at(5, 5), 0xffff0000u);
    i.set(X, 20);
    gr_render_pass();   // no unlock in between: the old picture is gone all the same
    EXPECT_EQ(screen_at(5, 5) & 0xffffff, 0u);
    EXPECT_EQ(screen_at(20, 5), 0xffff0000u);
}

}  // namespace
