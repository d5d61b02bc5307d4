// Scroll engine: lifecycle of the render object, positions (limits,
// wrapping, parallax) computed from the program's scroll structure, tiling
// on the screen, and robustness against unbound variables, missing graphs
// and bad numbers. Camera following and scroll instances run in the e2e
// programs (they need the run-time's instance list).
#include "render_test_support.h"

#include <cstring>

#include "core/vm_mem.h"
#include "graphics/grlib.h"
#include "render/scroll.h"

extern DlVarFixup libscroll_globals_fixup[];

namespace {

class ScrollTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        vars = (ScrollVars *)vm_calloc(SCROLL_COUNT, sizeof(ScrollVars));
        ASSERT_NE(vars, nullptr);
        for (int n = 0; n < SCROLL_COUNT; n++) {
            ScrollVars &v = vars[n];
            v.z = 512, v.ratio = 200, v.region1 = v.region2 = -1, v.follow = -1;
            std::memset(&v.alpha1, 255, 8);
        }
        bind(vm_addr(vars), sizeof(ScrollVars), SCROLL_COUNT);
        fg = solid(100, 80, 0xff0000ff);
        bg = solid(80, 60, 0xff00ff00);
    }
    void TearDown() override {
        scroll_reset_all();
        bind(0, -1, -1);
        vm_free(vars);
        RenderFixture::TearDown();
    }
    static void bind(uint32_t data, int size, int elements) {
        scroll_globals.rows = libscroll_globals_fixup;
        libscroll_globals_fixup[0].data = (int)data;
        libscroll_globals_fixup[0].size = size;
        libscroll_globals_fixup[0].elements = elements;
    }
    void start(int n, int flags, bool with_bg = false) {
        scroll_start(n, 0, fg->code, with_bg ? bg->code : 0, 0, flags, 0, 0);
    }

    ScrollVars *vars = nullptr;
    Graph *fg = nullptr, *bg = nullptr;
};

TEST_F(ScrollTest, StartRestartAndStopOwnOneRenderObject) {
    const int before = gr_render_object_count();
    start(3, 0);
    EXPECT_EQ(gr_render_object_count(), before + 1);
    EXPECT_EQ(vars[3].reserved[0], 4);
    ASSERT_NE(scroll_get(3), nullptr);
    start(3, 1);  // replaces the object and the settings
    EXPECT_EQ(gr_render_object_count(), before + 1);
    EXPECT_EQ(scroll_get(3)->flags, 1);
    scroll_stop(3);
    EXPECT_EQ(gr_render_object_count(), before);
    EXPECT_EQ(scroll_get(3), nullptr);
    EXPECT_EQ(vars[3].reserved[0], 0);
    scroll_stop(3);  // not started: nothing
    for (int n : {-1, 10, 1 << 30}) {
        scroll_start(n, 0, fg->code, 0, 0, 0, 0, 0);
        scroll_stop(n);
        scroll_update(n);
        scroll_draw(n, nullptr);
        EXPECT_EQ(scroll_get(n), nullptr);
    }
    EXPECT_EQ(gr_render_object_count(), before);
}

TEST_F(ScrollTest, LimitsWrappingAndParallax) {
    // Region 0 is 64 x 48; foreground 100 x 80, background 80 x 60.
    struct Case {
        int flags, x0, y0;
        bool with_bg;
        int ex0, ey0, ex1, ey1, fg_ox, fg_oy;
    } cases[] = {
        {0, -5, 1000, false, 0, 32, 0, 16, 0, 32},
        {0, 1000, -7, false, 36, 0, 18, 0, 36, 0},
        {SCROLL_FG_WRAP_X, -5, 10, false, -5, 10, -2, 5, 95, 10},
        {SCROLL_FG_WRAP_Y, 10, 170, false, 10, 170, 5, 85, 10, 10},
        {SCROLL_FG_WRAP_X | SCROLL_FG_WRAP_Y, 250, -90, false, 250, -90, 125, -45, 50, 70},
        {SCROLL_FG_WRAP_X, 100, 0, true, 100, 0, 16, 0, 0, 0},         // bg clamped to 80 - 64
        {SCROLL_FG_WRAP_X | SCROLL_BG_WRAP_X, 100, 0, true, 100, 0, 50, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " x0 " << c.x0 << " y0 " << c.y0);
        start(0, c.flags, c.with_bg);
        vars[0].x0 = c.x0, vars[0].y0 = c.y0;
        scroll_update(0);
        EXPECT_EQ(vars[0].x0, c.ex0);
        EXPECT_EQ(vars[0].y0, c.ey0);
        EXPECT_EQ(vars[0].x1, c.ex1);
        EXPECT_EQ(vars[0].y1, c.ey1);
        EXPECT_EQ(scroll_get(0)->fg_offset_x, c.fg_ox);
        EXPECT_EQ(scroll_get(0)->fg_offset_y, c.fg_oy);
    }
}

TEST_F(ScrollTest, RatioZeroKeepsTheProgramsBackgroundAndExtremesStayFinite) {
    start(0, SCROLL_FG_WRAP_X | SCROLL_FG_WRAP_Y | SCROLL_BG_WRAP_X | SCROLL_BG_WRAP_Y, true);
    vars[0].ratio = 0, vars[0].x1 = 7, vars[0].y1 = -3;
    scroll_update(0);
    EXPECT_EQ(vars[0].x1, 7);
    EXPECT_EQ(vars[0].y1, -3);
    EXPECT_EQ(scroll_get(0)->bg_offset_y, 57);
    // Extreme positions and ratios: no overflow trap, offsets stay inside the graphs.
    vars[0].x0 = INT32_MIN, vars[0].y0 = INT32_MAX, vars[0].ratio = -1;
    scroll_update(0);
    const ScrollState *s = scroll_get(0);
    EXPECT_GE(s->fg_offset_x, 0);
    EXPECT_LT(s->fg_offset_x, 100);
    EXPECT_GE(s->bg_offset_y, 0);
    EXPECT_LT(s->bg_offset_y, 60);
}

TEST_F(ScrollTest, NothingHappensWithoutVariablesOrGraphs) {
    start(0, 0);
    vars[0].x0 = 5000;
    bind(0, -1, -1);  // unbound
    scroll_update(0);
    gr_render_objects_info(1);
    gr_render_objects_draw();
    bind(vm_addr(vars), sizeof(ScrollVars), SCROLL_COUNT);
    EXPECT_EQ(vars[0].x0, 5000);
    // A named background that does not exist stops the update as well.
    scroll_start(1, 0, fg->code, 999999, 0, 0, 0, 0);
    vars[1].x0 = 5000;
    scroll_update(1);
    EXPECT_EQ(vars[1].x0, 5000);
    // So does a missing foreground, and a missing destination graph draws nothing.
    scroll_start(2, 0, 999998, 0, 0, 0, 0, 0);
    vars[2].x0 = 5000;
    scroll_update(2);
    EXPECT_EQ(vars[2].x0, 5000);
    for (int n = 0; n < 3; n++) scroll_stop(n);
    scroll_start(3, 0, fg->code, 0, 0, 0, 0, 999997);
    gr_render_objects_info(2);
    gr_render_objects_draw();
    EXPECT_EQ(lit_columns(0), 0);
    // A structure too small for the scroll layout is not used.
    bind(vm_addr(vars), 8, SCROLL_COUNT);
    ScrollVars unused;
    EXPECT_FALSE(scroll_vars_load(0, &unused));
}

TEST_F(ScrollTest, InfoTakesTheStoredZAndDrawingTilesTheRegion) {
    // 16 x 16 tiles, a white marker at tile pixel (0, 0); wrapping at x0 = 5.
    Graph *tile = solid(16, 16, 0xff000080);
    pixel<uint32_t>(tile, 0, 0) = 0xffffffff;
    scroll_start(0, 0, tile->code, 0, 0, SCROLL_FG_WRAP_X | SCROLL_FG_WRAP_Y, 0, 0);
    vars[0].x0 = 5, vars[0].z = 7;
    gr_render_objects_info(1);   // the update stores z 7 ...
    gr_render_objects_info(2);   // ... which reaches the object now
    EXPECT_EQ(gr_object_from_handle(scrolls_objects[0])->z, 7);
    gr_render_objects_draw();
    EXPECT_EQ(screen_at(11, 0) & 0xffffff, 0xffffffu);
    EXPECT_EQ(screen_at(27, 16) & 0xffffff, 0xffffffu);
    EXPECT_EQ(screen_at(12, 0) & 0xffffff, 0x000080u);
    EXPECT_EQ(lit_columns(47), W);   // the whole region is covered
}

TEST_F(ScrollTest, ATileStartingOnTheLastRowOrColumnIsDrawn) {
    // 16 x 16 tiles over 64 x 48 at (1, 1): tiles start at -1, 15, 31, 47 (and 63).
    Graph *tile = solid(16, 16, 0xff000080);
    scroll_start(0, 0, tile->code, 0, 0, SCROLL_FG_WRAP_X | SCROLL_FG_WRAP_Y, 0, 0);
    vars[0].x0 = 1, vars[0].y0 = 1;
    gr_render_objects_info(1);
    gr_render_objects_draw();
    EXPECT_EQ(lit_columns(H - 1), W);
    EXPECT_EQ(lit_rows(W - 1), H);
}

}  // namespace
