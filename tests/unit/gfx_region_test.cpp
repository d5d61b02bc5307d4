// Clipping regions and clearing a region of a graph.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "graphics/clear.h"
#include "graphics/region.h"
#include "gfx_test_support.h"

namespace {

using GfxRegion = GfxTest;

// Tests rectangles stored as inclusive corners, and then the clearing code that cuts such a
// rectangle to a graph. A region counts as empty when its right or bottom edge lies before its
// left or top one, so an intersection can express "no overlap" without a separate flag. The
// regions table and scrbitmap are globals shared with other tests, which is why region 0 and the
// screen graph are saved and put back.
TEST(GfxRegions, NumberedRegions) {
    Region saved0 = regions[0];
    regions[0] = {0, 0, 319, 239};
    region_define(0, 5, 5, 10, 10);   // region 0 belongs to the video mode
    EXPECT_EQ(regions[0].x2, 319);
    region_define(31, 10, 20, 30, 40);
    Region *r = region_get(31);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->x, 10);
    EXPECT_EQ(r->y, 20);
    // Sizes become inclusive edges: 10 + 30 - 1 = 39 and 20 + 40 - 1 = 59.
    EXPECT_EQ(r->x2, 39);
    EXPECT_EQ(r->y2, 59);
    region_define(32, 1, 1, 1, 1);   // ignored
    region_define(-1, 1, 1, 1, 1);
    EXPECT_EQ(region_get(32), nullptr);
    EXPECT_EQ(region_get(-1), nullptr);
    EXPECT_EQ(region_get(0), &regions[0]);
    // INT_MAX + INT_MAX - 1 does not fit an int, so the right edge stops at INT_MAX.
    region_define(30, INT_MAX, 0, INT_MAX, 0);   // no overflow; zero height is empty
    EXPECT_EQ(regions[30].x2, INT_MAX);
    EXPECT_TRUE(region_is_empty(&regions[30]));
    regions[0] = saved0;
}

TEST(GfxRegions, UnionEmptinessAndOverlap) {
    Region a{0, 0, 9, 9}, b{5, 3, 20, 7};
    // The result is the common part, written into the first argument: the larger left and top, the
    // smaller right and bottom. For x, 0 to 9 and 5 to 20 give 5 to 9.
    EXPECT_EQ(region_union(&a, &b), &a);
    EXPECT_EQ(a.x, 5);
    EXPECT_EQ(a.y, 3);
    EXPECT_EQ(a.x2, 9);
    EXPECT_EQ(a.y2, 7);
    EXPECT_FALSE(region_is_empty(&a));
    Region far{30, 0, 40, 10};
    // The left edge becomes 30 while the right one stays 9, and these crossed edges are what marks
    // the result as empty.
    region_union(&a, &far);
    EXPECT_TRUE(region_is_empty(&a));
    struct Case {
        Region a, b;
        bool out;
    } cases[] = {
        {{0, 0, 9, 9}, {9, 9, 12, 12}, false},   // corners touch: overlap
        {{0, 0, 9, 9}, {10, 0, 12, 9}, true},
        {{0, 0, 9, 9}, {0, 10, 9, 12}, true},
        {{5, 5, 9, 9}, {0, 0, 4, 20}, true},
        {{5, 5, 9, 9}, {0, 0, 20, 4}, true},
        {{5, 5, 9, 9}, {6, 6, 7, 7}, false},
    };
    // Being apart does not depend on the order of the arguments, so both orders must agree.
    for (const Case &c : cases) {
        EXPECT_EQ(region_is_out(&c.a, &c.b), c.out);
        EXPECT_EQ(region_is_out(&c.b, &c.a), c.out);
    }
    Region *h = region_new(2, 3, 1, 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->x2, 2);
    EXPECT_EQ(h->y2, 3);
    region_destroy(h);
    region_destroy(nullptr);
}

TEST_F(GfxRegion, ClearRegionClipsToTheGraph) {
    struct Case {
        int depth;
        Region r;
        // Depth 32 counts four bytes per pixel: pixels 1 to 2 are bytes 1 * 4 = 4 to 2 * 4 + 3 =
        // 11. Depth 1 clears the whole byte 9 / 8 = 1, which covers columns 8 to 15.
        int x0, y0, x1, y1;   // expected cleared pixels (bytes for depth 1), inclusive; x1 < x0: none
    } cases[] = {
        {8, {2, 1, 4, 2}, 2, 1, 4, 2},
        {8, {-5, -5, 1, 0}, 0, 0, 1, 0},
        {8, {8, 0, 20, 20}, 8, 0, 9, 5},     // clipped to the graph
        {8, {10, 0, 20, 20}, 1, 0, 0, 0},    // wholly to the right: nothing
        {8, {0, 6, 9, 9}, 1, 0, 0, 0},       // wholly below
        {8, {4, 4, 3, 3}, 1, 0, 0, 0},       // empty region
        {32, {1, 1, 2, 1}, 4, 1, 11, 1},     // bytes of pixels 1..2
        {1, {9, 0, 9, 0}, 1, 0, 1, 0},       // whole bytes from column 9 / 8
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " " << c.r.x << "," << c.r.y);
        // A width of 16 at depth 1 makes two bytes per row, so byte 0 can show that it was left
        // alone.
        Graph *g = bitmap_new(0, c.depth == 1 ? 16 : 10, 6, c.depth);
        memset(g->data, 0xab, g->pitch * g->height);
        g->info = GI_NOCOLORKEY;
        gr_clear_region(g, &c.r);
        for (int y = 0; y < 6; y++)
            for (int x = 0; x < g->row_bytes; x++) {
                bool inside = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                ASSERT_EQ(pixel<uint8_t>(g, x, y), inside ? 0 : 0xab) << x << "," << y;
            }
        bitmap_destroy(g);
    }
    Graph *g = bitmap_new(0, 3, 3, 16);
    memset(g->data, 0xab, g->pitch * g->height);
    // Set by hand so that the check below proves clearing drops the flag.
    g->info = GI_NOCOLORKEY;
    gr_clear_region(g, nullptr);   // the whole graph
    EXPECT_EQ(pixel<uint16_t>(g, 2, 2), 0);
    EXPECT_EQ(g->info & GI_NOCOLORKEY, 0u);
    EXPECT_EQ(g->modified, GRAPH_CHANGED);
    Graph *saved = scrbitmap;
    scrbitmap = g;
    pixel<uint16_t>(g, 1, 1) = 5;
    gr_clear_region(nullptr, nullptr);   // none: the screen graph
    EXPECT_EQ(pixel<uint16_t>(g, 1, 1), 0);
    // Must come before g is destroyed, or scrbitmap would point at a freed graph.
    scrbitmap = saved;
    bitmap_destroy(g);
}

}  // namespace
