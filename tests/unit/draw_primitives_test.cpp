// Drawing primitives into graphs: pixel counts of lines, rectangles, boxes
// and circles against the shapes they must cover, clipping, the stipple
// pattern, translucent drawing, curves, and the screen drawings of mod_draw.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>

#include "assets/draw.h"
#include "graphics/alpha_tables.h"
#include "graphics/clear.h"
#include "graphics/colour.h"
#include "graphics/region.h"
#include "modules/mod_draw/mod_draw.h"
#include "modules/mod_draw/mod_draw_objects.h"
#include "render/render_object.h"
#include "render/video.h"
#include "render_test_support.h"

namespace {

class DrawTest : public GfxTest {
protected:
    Graph *g = nullptr;
    void SetUp() override {
        GfxTest::SetUp();
        g = bitmap_new(0, 40, 30, 8);
        gr_clear(g);
        gr_setalpha(255);
        gr_setcolor(7);
        drawing_stipple = 0xFFFFFFFFu;
    }
    void TearDown() override {
        drawing_stipple = 0xFFFFFFFFu;
        gr_setalpha(255);
        bitmap_destroy(g);
        GfxTest::TearDown();
    }
    // The set pixels of the graph.
    std::set<std::pair<int, int>> lit() const {
        std::set<std::pair<int, int>> s;
        for (int y = 0; y < (int)g->height; y++)
            for (int x = 0; x < (int)g->width; x++)
                if (pixel<uint8_t>(g, x, y)) s.insert({x, y});
        return s;
    }
    int count_value(uint8_t v) const {
        int n = 0;
        for (int y = 0; y < (int)g->height; y++)
            for (int x = 0; x < (int)g->width; x++) n += pixel<uint8_t>(g, x, y) == v;
        return n;
    }
};

TEST_F(DrawTest, LinesBoxesAndRectanglesCoverTheirPixels) {
    draw_line(g, nullptr, 0, 0, 5, 0);
    EXPECT_EQ(lit().size(), 6u);
    gr_clear(g);
    draw_box(g, nullptr, 5, 5, 2 - 5, 2 - 5);   // DRAW_BOX(5, 5, 2, 2)
    auto box = lit();
    EXPECT_EQ(box.size(), 16u);
    EXPECT_TRUE(box.count({2, 2}) && box.count({5, 5}));
    gr_clear(g);
    gr_setalpha(128);   // each rectangle pixel is written once: a blended pixel shows a double write
    gr_setcolor(7);
    draw_rectangle(g, nullptr, 0, 0, 3, 2);
    const auto rect = lit();
    EXPECT_EQ(rect.size(), 10u);
    for (auto [x, y] : rect) {
        EXPECT_TRUE(x == 0 || x == 3 || y == 0 || y == 2);
        EXPECT_EQ(pixel<uint8_t>(g, x, y), pixel_alpha8[7 * 256]);
    }
    EXPECT_EQ(g->modified, GRAPH_PIXELS_WRITTEN);
    EXPECT_EQ(g->texture_stale, 1);
}

TEST_F(DrawTest, SlantedLinesFollowBresenhamAndStayInsideTheClip) {
    // Every slope between two points: |major| + 1 pixels, both ends lit, one
    // pixel per major step, against a straightforward rounding of the line.
    for (auto [w, h] : {std::pair{7, 3}, {-7, 3}, {3, -7}, {-5, -5}, {9, 1}, {1, 9}}) {
        gr_clear(g);
        draw_line(g, nullptr, 15, 12, w, h);
        const auto s = lit();
        const int major = std::max(std::abs(w), std::abs(h));
        EXPECT_EQ((int)s.size(), major + 1) << w << "," << h;
        EXPECT_TRUE(s.count({15, 12}) && s.count({15 + w, 12 + h})) << w << "," << h;
        for (auto [x, y] : s) {   // within one pixel of the ideal line
            const double t = std::abs(w) >= std::abs(h) ? (double)(x - 15) / w : (double)(y - 12) / h;
            EXPECT_LE(std::abs(15 + t * w - x) + std::abs(12 + t * h - y), 1.0) << w << "," << h;
        }
    }
    // Lines far outside on both sides: only pixels of the clip rectangle.
    Region clip{5, 5, 20, 15};
    gr_clear(g);
    for (auto [x, y, w, h] : {std::array{-1000, -900, 3000, 2500}, {30, -100, -40, 300}, {-5, 10, 3, 1}, {0, 2000000000, 2000000000, -2000000000}})
        draw_line(g, &clip, x, y, w, h);
    for (auto [x, y] : lit()) EXPECT_TRUE(x >= 5 && x <= 20 && y >= 5 && y <= 15) << x << "," << y;
    EXPECT_FALSE(lit().empty());
    // A clip region beyond the graph draws nothing and reaches no memory.
    Region outside{100, 100, 200, 200};
    gr_clear(g);
    draw_box(g, &outside, -100, -100, 1000, 1000);
    draw_circle(g, &outside, 20, 20, 100);
    EXPECT_TRUE(lit().empty());
}

TEST_F(DrawTest, CirclesOutlineAndFillEachPixelOnce) {
    struct Case { int r; size_t outline, filled; };
    for (Case c : {Case{0, 1, 1}, Case{1, 4, 5}, Case{2, 12, 21}}) {
        gr_clear(g);
        draw_circle(g, nullptr, 10, 10, c.r);
        EXPECT_EQ(lit().size(), c.outline) << c.r;
        gr_clear(g);
        draw_fcircle(g, nullptr, 10, 10, c.r);
        EXPECT_EQ(lit().size(), c.filled) << c.r;
    }
    gr_clear(g);
    draw_circle(g, nullptr, 10, 10, 1);
    EXPECT_EQ(lit(), (std::set<std::pair<int, int>>{{10, 9}, {9, 10}, {11, 10}, {10, 11}}));
    // A translucent disc: every pixel blended once, none twice.
    for (int r : {5, 9, 13}) {
        gr_clear(g);
        gr_setalpha(100);
        gr_setcolor(7);
        draw_fcircle(g, nullptr, 20, 15, r);
        const uint8_t once = pixel_alpha8[7 * 256];
        EXPECT_EQ(count_value(once), (int)lit().size()) << r;
        // The disc is convex along rows and holds its outline.
        const auto disc = lit();
        gr_setalpha(255);
        gr_clear(g);
        draw_circle(g, nullptr, 20, 15, r);
        for (auto p : lit()) EXPECT_TRUE(disc.count(p)) << r;
    }
    // Circles around the whole graph: the disc covers it, the outline misses
    // it, without walking a huge radius.
    for (int r : {60, 2000000000}) {
        gr_clear(g);
        draw_circle(g, nullptr, 20, 15, r);
        EXPECT_TRUE(lit().empty()) << r;
        draw_fcircle(g, nullptr, 20, 15, r);
        EXPECT_EQ(lit().size(), 40u * 30u) << r;
    }
    gr_clear(g);
    draw_circle(g, nullptr, 10, 10, -3);
    draw_fcircle(g, nullptr, 10, 10, -3);
    EXPECT_TRUE(lit().empty());
}

TEST_F(DrawTest, StipplePatternContinuesOrIsRestored) {
    drawing_stipple = 0x55555555u;
    draw_hline(g, nullptr, 0, 0, 7);
    for (int x = 0; x < 8; x++) EXPECT_EQ(pixel<uint8_t>(g, x, 0) != 0, x % 2 == 0) << x;
    // 8 pixels rotate the pattern by 8: a second line continues it.
    const uint32_t after_line = drawing_stipple;
    EXPECT_EQ(after_line, 0x55555555u);
    drawing_stipple = 0x1u;
    draw_hline(g, nullptr, 0, 1, 3);
    EXPECT_EQ(drawing_stipple, 0x10u);
    draw_hline(g, nullptr, 0, 2, 31);
    EXPECT_EQ(pixel<uint8_t>(g, 28, 2), 7);
    EXPECT_EQ(count_value(7), 4 + 1 + 1);
    // Rectangles, slanted lines and circles leave the pattern as they found it.
    drawing_stipple = 0x12345678u;
    draw_rectangle(g, nullptr, 2, 5, 10, 6);
    draw_line(g, nullptr, 0, 0, 9, 4);
    draw_circle(g, nullptr, 20, 20, 6);
    EXPECT_EQ(drawing_stipple, 0x12345678u);
    // Boxes and filled circles are solid whatever the pattern.
    gr_clear(g);
    drawing_stipple = 0;
    draw_box(g, nullptr, 0, 0, 3, 3);
    draw_fcircle(g, nullptr, 20, 20, 2);
    EXPECT_EQ(lit().size(), 16u + 21u);
}

TEST_F(DrawTest, TranslucentDrawingIn16And32Bits) {
    Graph *g32 = bitmap_new(0, 4, 1, 32);
    pixel<uint32_t>(g32, 0, 0) = 0xff000000u;
    gr_setalpha(255);
    gr_setcolor(0x80ff0000u);
    draw_hline(g32, nullptr, 0, 0, 0);
    EXPECT_EQ(pixel<uint32_t>(g32, 0, 0), 0x807f0000u);
    gr_setcolor(0xff00ff00u);
    draw_box(g32, nullptr, 1, 0, 2, 0);
    EXPECT_EQ(pixel<uint32_t>(g32, 2, 0), 0xff00ff00u);
    bitmap_destroy(g32);

    Graph *g16 = bitmap_new(0, 2, 1, 16);
    pixel<uint16_t>(g16, 0, 0) = 0xffff;
    gr_setalpha(128);
    gr_setcolor(0xf800);
    draw_hline(g16, nullptr, 0, 0, 1);
    const uint16_t expect = (uint16_t)(gr_alpha16(128)[0xf800] + gr_alpha16(127)[0xffff]);
    EXPECT_EQ(pixel<uint16_t>(g16, 0, 0), expect);
    bitmap_destroy(g16);
}

TEST_F(DrawTest, CurvesJoinTheirEndsAndClampTheLevel) {
    draw_bezier(g, nullptr, 2, 2, 10, 25, 30, 0, 37, 27, 6);
    const auto s = lit();
    EXPECT_TRUE(s.count({2, 2}) && s.count({37, 27}));
    // A straight curve is its line at every level, 0 and 20 included.
    for (int level : {0, 1, 20}) {
        gr_clear(g);
        draw_bezier(g, nullptr, 0, 3, 10, 3, 20, 3, 30, 3, level);
        EXPECT_EQ(lit().size(), 31u) << level;
    }
    draw_bezier(nullptr, nullptr, 0, 0, 1, 1, 2, 2, 3, 3, 4);   // no graph: nothing
}

// mod_draw: primitives into a chosen graph, and screen drawings.
class DrawModule : public DrawTest {
protected:
    void TearDown() override {
        moddraw_drawing_delete_all();
        moddraw_reset();
        DrawTest::TearDown();
    }
};

TEST_F(DrawModule, PrimitivesDrawIntoTheChosenGraph) {
    Graph *target = bitmap_new_syslib(40, 30, 8);
    ASSERT_NE(target, nullptr);
    gr_clear(target);
    const int code = target->code;
    int map[] = {0, code};
    EXPECT_EQ(moddraw_drawing_map(nullptr, map), 1);
    int box[] = {5, 5, 2, 2};
    EXPECT_EQ(moddraw_draw_box(nullptr, box), 1);
    int circle[] = {20, 20, 2};
    EXPECT_EQ(moddraw_draw_fcircle(nullptr, circle), 1);
    int n = 0;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++) n += pixel<uint8_t>(target, x, y) != 0;
    EXPECT_EQ(n, 16 + 21);
    EXPECT_EQ(moddraw_drawing_count(), 0);
    int missing[] = {0, 99999};
    moddraw_drawing_map(nullptr, missing);   // no such graph: back to screen drawings
    EXPECT_GT(moddraw_draw_box(nullptr, box), 0);
    EXPECT_EQ(moddraw_drawing_count(), 1);
}

TEST_F(DrawModule, ScreenDrawingsMoveAndDelete) {
    int line[] = {1, 2, 11, 7}, circle[] = {20, 20, 5}, z[] = {-3};
    const int a = moddraw_draw_line(nullptr, line);
    moddraw_drawing_z(nullptr, z);
    const int b = moddraw_draw_circle(nullptr, circle);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(moddraw_drawing_count(), 2);
    // The render objects report the boxes; a moved circle keeps its radius.
    int move_b[] = {b, 30, 10}, move_a[] = {a, 0, 0};
    moddraw_move_draw(nullptr, move_b);
    moddraw_move_draw(nullptr, move_a);
    int zs = 0;
    for (RenderContainer *c = sorted_object_list; c; c = c->next)
        for (RenderObject *o = c->first; o; o = o->next) {
            Region box{};
            int ready = 0;
            EXPECT_EQ(o->info(o->user_data, &box, o, &ready), 0);
            EXPECT_EQ(o->info(o->user_data, &box, o, &ready), 1);   // unchanged next frame
            EXPECT_EQ(ready, 1);
            if (o->z == -3) EXPECT_EQ((std::array{box.x, box.y, box.x2, box.y2}), (std::array{25, 5, 35, 15}));
            else EXPECT_EQ((std::array{box.x, box.y, box.x2, box.y2}), (std::array{0, 0, 10, 5}));
            zs += o->z;
        }
    EXPECT_EQ(zs, -512 - 3);
    int del_a[] = {a}, stale[] = {a}, all[] = {0};
    EXPECT_EQ(moddraw_delete_draw(nullptr, del_a), 1);
    EXPECT_EQ(moddraw_delete_draw(nullptr, stale), 1);   // already gone: ignored
    EXPECT_EQ(moddraw_drawing_count(), 1);
    int line2[] = {0, 0, 1, 1};
    moddraw_draw_line(nullptr, line2);
    EXPECT_EQ(moddraw_delete_draw(nullptr, all), 1);
    EXPECT_EQ(moddraw_drawing_count(), 0);
    EXPECT_EQ(gr_render_object_count(), 0);
}

// Screen drawings reach the renderer's picture with their stored colours.
class DrawScreen : public RenderFixture {
protected:
    int saved_w = scr_width, saved_h = scr_height;
    void SetUp() override {
        RenderFixture::SetUp();
        scr_width = W, scr_height = H;
        gr_setalpha(255);
    }
    void TearDown() override {
        moddraw_drawing_delete_all();
        moddraw_reset();
        scr_width = saved_w, scr_height = saved_h;
        RenderFixture::TearDown();
    }
};

TEST_F(DrawScreen, DrawCallbackUsesTheStoredColours) {
    gr_setcolor(0xff0000ffu);
    int box[] = {2, 3, 5, 4}, circle[] = {60, 40, 10};
    moddraw_draw_box(nullptr, box);
    gr_setcolor(0xffff0000u);
    moddraw_draw_fcircle(nullptr, circle);   // partly off the screen
    gr_setcolor(0xff00ff00u);
    for (RenderContainer *c = sorted_object_list; c; c = c->next)
        for (RenderObject *o = c->first; o; o = o->next) o->draw(o->user_data, nullptr);
    EXPECT_EQ(screen_at(2, 3) & 0xffffff, 0x0000ffu);
    EXPECT_EQ(screen_at(5, 4) & 0xffffff, 0x0000ffu);
    EXPECT_EQ(screen_at(6, 4) & 0xffffff, 0u);
    EXPECT_EQ(screen_at(2, 5) & 0xffffff, 0u);
    EXPECT_EQ(screen_at(63, 47) & 0xffffff, 0xff0000u);
    EXPECT_EQ(screen_at(50, 40) & 0xffffff, 0xff0000u);
    EXPECT_EQ(screen_at(49, 40) & 0xffffff, 0u);
    EXPECT_EQ(pixel_color32, 0xff00ff00u);
}

TEST_F(DrawScreen, TranslucentDrawingsBlendOncePerPixel) {
    gr_setcolor(0xff0000ffu);
    int disc[] = {20, 20, 9};
    moddraw_draw_fcircle(nullptr, disc);
    gr_setalpha(128);
    RenderObject *o = sorted_object_list->first;
    o->draw(o->user_data, nullptr);
    gr_setalpha(255);
    const uint32_t centre = screen_at(20, 20) & 0xffffff;
    EXPECT_NEAR((int)centre, 128, 2);
    for (int y = 11; y <= 29; y++)
        for (int x = 11; x <= 29; x++) {
            const uint32_t v = screen_at(x, y) & 0xffffff;
            EXPECT_TRUE(v == 0 || v == centre) << x << "," << y;
        }
}

}  // namespace
