// Where software blits land: centres and mirroring, clipping at regions and
// graph edges, bounding boxes of transformed graphs, and rotated/scaled
// draws (pixel mapping, nothing for empty sizes, never outside the graph).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/blit.h"
#include "graphics/region.h"
#include "gfx_test_support.h"

namespace {

class BlitGeometry : public GfxTest {
protected:
    // A 32-bit graph whose pixel (x, y) is 0xff000000 | (y << 8) | x + 1.
    static Graph *numbered(int w, int h) {
        Graph *g = bitmap_new(0, w, h, 32);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) pixel<uint32_t>(g, x, y) = 0xff000000u | (uint32_t)(y << 8) | (uint32_t)(x + 1);
        bitmap_analyze(g);  // opaque: copied as it is
        return g;
    }
    static Graph *cleared(int w, int h) {
        Graph *g = bitmap_new(0, w, h, 32);
        fill<uint32_t>(g, [](int, int) -> uint32_t { return 0; });
        return g;
    }
    // Bounding rectangle of the non-zero pixels (x2 < x when none).
    static Region drawn(Graph *g) {
        Region r = {1 << 30, 1 << 30, -1, -1};
        for (int y = 0; y < (int)g->height; y++)
            for (int x = 0; x < (int)g->width; x++)
                if (pixel<uint32_t>(g, x, y)) r = {std::min(r.x, x), std::min(r.y, y), std::max(r.x2, x), std::max(r.y2, y)};
        return r;
    }
    static uint32_t src_px(int x, int y) { return 0xff000000u | (uint32_t)(y << 8) | (uint32_t)(x + 1); }
};

TEST_F(BlitGeometry, CentreAndMirroringPlaceTheSource) {
    struct Case {
        bool cpoint;
        int flags, left, top;
    } cases[] = {
        {true, 0, 10, 10},
        {true, B_HMIRROR, -21, 10},
        {true, B_VMIRROR, 10, -21},
        {false, 0, -6, -6},
        {false, B_HMIRROR, -5, -6},
        {false, B_HMIRROR | B_VMIRROR, -5, -5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " cpoint " << c.cpoint);
        Graph *src = numbered(32, 32), *dest = cleared(64, 64);
        if (c.cpoint) bitmap_set_cpoint(src, 0, 0, 0);
        gr_blit(dest, nullptr, 10, 10, c.flags, 255, 255, 255, src);
        Region r = drawn(dest);
        EXPECT_EQ(r.x, std::max(c.left, 0));
        EXPECT_EQ(r.y, std::max(c.top, 0));
        EXPECT_EQ(r.x2, c.left + 31);
        EXPECT_EQ(r.y2, c.top + 31);
        // The pixel at the rectangle's bottom-right shows the mirrored source corner.
        int u = (c.flags & B_HMIRROR) ? 0 : 31, v = (c.flags & B_VMIRROR) ? 0 : 31;
        EXPECT_EQ(pixel<uint32_t>(dest, r.x2, r.y2), src_px(u, v));
        bitmap_destroy(src);
        bitmap_destroy(dest);
    }
}

// Regions larger than the graph, negative regions and far-away positions
// never write outside the graph's own pixels (checked on a guarded buffer).
TEST_F(BlitGeometry, ClippingStaysInsideRegionAndGraph) {
    const int pitch = 32 * 4, rows = 28;
    std::vector<uint32_t> buffer((size_t)pitch / 4 * rows, 0xdeadbeef);
    Graph *dest = bitmap_new_ex(0, 20, 20, 32, buffer.data(), pitch);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++) buffer[(size_t)y * 32 + x] = 0;
    Graph *src = numbered(16, 16);
    const Region screen = {0, 0, 639, 479}, negative = {-50, -50, 5, 5}, inner = {4, 6, 9, 12};
    const int pos[][2] = {{0, 0}, {19, 19}, {30, 5}, {-7, 25}, {10, 10}, {2147483000, 5}, {-2147483000, -5}};
    for (const Region *clip : {&screen, &negative, (const Region *)nullptr})
        for (auto &p : pos)
            for (int flags : {0, B_HMIRROR | B_VMIRROR}) gr_blit(dest, clip, p[0], p[1], flags, 255, 255, 255, src);
    for (int y = 0; y < rows; y++)
        for (int x = 0; x < 32; x++)
            if (x >= 20 || y >= 20) {
                ASSERT_EQ(buffer[(size_t)y * 32 + x], 0xdeadbeefu) << x << "," << y;
            }
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++) buffer[(size_t)y * 32 + x] = 0;
    gr_blit(dest, &inner, 10, 10, 0, 255, 255, 255, src);
    Region r = drawn(dest);
    EXPECT_EQ(r.x, 4);
    EXPECT_EQ(r.y, 6);
    EXPECT_EQ(r.x2, 9);
    EXPECT_EQ(r.y2, 12);
    EXPECT_EQ(buffer[6 * 32 + 4], src_px(4 - 2, 6 - 2));
    bitmap_destroy(dest);
    bitmap_destroy(src);
}

TEST_F(BlitGeometry, BoundingBoxes) {
    struct Case {
        int w, h, cx, cy, x, y, flags, angle, sx, sy;
        Region want;
    } cases[] = {
        {10, 10, 5, 5, 100, 100, 0, 0, 100, 100, {95, 95, 105, 105}},
        {20, 10, 10, 5, 50, 50, 0, 90000, 100, 100, {45, 40, 55, 60}},
        {20, 10, 10, 5, 50, 50, 0, 0, 200, 50, {30, 47, 70, 52}},
        {10, 10, 0, 0, 10, 10, B_HMIRROR, 0, 100, 100, {1, 10, 11, 20}},
        {10, 10, 0, 0, 10, 10, B_VMIRROR, 0, 100, 100, {10, 1, 20, 11}},
        {10, 10, 5, 5, 0, 0, 0, 45000, 100, 100, {-7, -7, 7, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " angle " << c.angle << " flags " << c.flags);
        Graph *g = bitmap_new(0, c.w, c.h, 32);
        bitmap_set_cpoint(g, 0, c.cx, c.cy);
        Region r = {};
        gr_get_bbox(&r, nullptr, c.x, c.y, c.flags, c.angle, c.sx, c.sy, g);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.x2, c.want.x2);
        EXPECT_EQ(r.y2, c.want.y2);
        bitmap_destroy(g);
    }
}

TEST_F(BlitGeometry, RotatedBlitMapsSourcePixels) {
    Graph *src = numbered(8, 4), *dest = cleared(40, 40);
    // Unrotated, doubled: each source pixel covers 2 x 2 destination pixels.
    gr_rotated_blit(dest, nullptr, 20, 20, 0, 0, 200, 200, 255, 255, 255, src);
    EXPECT_EQ(pixel<uint32_t>(dest, 12, 16), src_px(0, 0));
    EXPECT_EQ(pixel<uint32_t>(dest, 13, 17), src_px(0, 0));
    EXPECT_EQ(pixel<uint32_t>(dest, 21, 21), src_px(4, 2));
    EXPECT_EQ(pixel<uint32_t>(dest, 27, 23), src_px(7, 3));
    EXPECT_EQ(pixel<uint32_t>(dest, 20, 15), 0u);
    // Mirrored at angle 0: columns reversed.
    fill<uint32_t>(dest, [](int, int) -> uint32_t { return 0; });
    gr_rotated_blit(dest, nullptr, 20, 20, B_HMIRROR, 0, 200, 200, 255, 255, 255, src);
    Region r = drawn(dest);
    EXPECT_EQ(pixel<uint32_t>(dest, r.x + 1, r.y + 1), src_px(7, 0));
    EXPECT_EQ(pixel<uint32_t>(dest, r.x2 - 1, r.y + 1), src_px(0, 0));
    // A quarter turn counter-clockwise: the source's top row becomes the left
    // column (the corners' rounding puts the top corner on the right: both
    // sides must still be walked, giving a full rectangle).
    fill<uint32_t>(dest, [](int, int) -> uint32_t { return 0; });
    gr_rotated_blit(dest, nullptr, 20, 20, 0, 90000, 400, 400, 255, 255, 255, src);
    r = drawn(dest);
    EXPECT_NEAR(r.x2 - r.x, 16, 1);
    EXPECT_NEAR(r.y2 - r.y, 32, 1);
    int holes = 0;
    for (int y = r.y; y < r.y2; y++)  // the last row may lose a pixel to rounding
        for (int x = r.x; x <= r.x2; x++) holes += pixel<uint32_t>(dest, x, y) == 0;
    EXPECT_EQ(holes, 0);
    EXPECT_EQ(pixel<uint32_t>(dest, r.x + 1, r.y + 1), src_px(7, 0));
    EXPECT_EQ(pixel<uint32_t>(dest, r.x + 1, r.y2 - 1), src_px(0, 0));
    EXPECT_EQ(pixel<uint32_t>(dest, r.x2 - 1, r.y2 - 1), src_px(0, 3));
    // Empty sizes draw nothing.
    fill<uint32_t>(dest, [](int, int) -> uint32_t { return 0; });
    dest->modified = GRAPH_UNCHANGED;
    gr_rotated_blit(dest, nullptr, 20, 20, 0, 0, 0, 100, 255, 255, 255, src);
    gr_rotated_blit(dest, nullptr, 20, 20, 0, 0, 100, -5, 255, 255, 255, src);
    EXPECT_GT(drawn(dest).x, drawn(dest).x2);
    EXPECT_EQ(dest->modified, GRAPH_UNCHANGED);
    bitmap_destroy(src);
    bitmap_destroy(dest);
}

// Random angles, sizes, mirrors, positions and clips: every pixel written
// lies inside the destination and inside the clip (guarded buffer).
TEST_F(BlitGeometry, RotatedBlitNeverLeavesTheClip) {
    const int pitch = 48 * 4, rows = 40;
    std::vector<uint32_t> buffer((size_t)pitch / 4 * rows, 0xdeadbeef);
    Graph *dest = bitmap_new_ex(0, 30, 30, 32, buffer.data(), pitch);
    Graph *src = numbered(9, 7);
    std::mt19937 rng(3);
    for (int i = 0; i < 400; i++) {
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 30; x++) buffer[(size_t)y * 48 + x] = 0;
        Region clip = {(int)(rng() % 40) - 5, (int)(rng() % 40) - 5, 0, 0};
        clip.x2 = clip.x + (int)(rng() % 40), clip.y2 = clip.y + (int)(rng() % 40);
        int angle = (int)(rng() % 720000) - 360000, sx = 1 + (int)(rng() % 600), sy = 1 + (int)(rng() % 600);
        int x = (int)(rng() % 60) - 15, y = (int)(rng() % 60) - 15, flags = (int)(rng() % 4);
        SCOPED_TRACE(testing::Message() << "angle " << angle << " size " << sx << "," << sy << " at " << x << "," << y);
        gr_rotated_blit(dest, &clip, x, y, flags, angle, sx, sy, 255, 255, 255, src);
        for (int yy = 0; yy < rows; yy++)
            for (int xx = 0; xx < 48; xx++) {
                uint32_t v = buffer[(size_t)yy * 48 + xx];
                bool inside = xx < 30 && yy < 30 && xx >= clip.x && xx <= clip.x2 && yy >= clip.y && yy <= clip.y2;
                if (xx >= 30 || yy >= 30) {
                    ASSERT_EQ(v, 0xdeadbeefu) << xx << "," << yy;
                } else if (!inside) {
                    ASSERT_EQ(v, 0u) << xx << "," << yy;
                }
            }
    }
    bitmap_destroy(dest);
    bitmap_destroy(src);
}

// Sizes up to the largest int and the most negative angle: the draw covers
// the clip with source pixels and nothing outside it.
TEST_F(BlitGeometry, ExtremeSizesAndAnglesCoverTheClip) {
    Graph *src = numbered(9, 7);
    const Region clip = {3, 4, 25, 27};
    for (int angle : {0, 90000, INT32_MIN, INT32_MAX})
        for (int flags : {0, B_HMIRROR | B_VMIRROR}) {
            SCOPED_TRACE(testing::Message() << "angle " << angle << " flags " << flags);
            Graph *dest = cleared(30, 30);
            gr_rotated_blit(dest, &clip, 15, 15, flags, angle, 0x7fffffff, 0x7fffffff, 255, 255, 255, src);
            Region r = drawn(dest);
            EXPECT_EQ(r.x, clip.x);
            EXPECT_EQ(r.y, clip.y);
            EXPECT_EQ(r.x2, clip.x2);
            EXPECT_EQ(r.y2, clip.y2);
            uint32_t centre = pixel<uint32_t>(dest, 15, 15);
            EXPECT_EQ(centre >> 24, 0xffu);
            EXPECT_LE(centre & 0xff, 9u);
            bitmap_destroy(dest);
        }
    bitmap_destroy(src);
}

}  // namespace

namespace {

// A graph drawn onto itself reads its pixels as they were before the draw.
TEST_F(BlitGeometry, DrawingAGraphOntoItself) {
    Graph *g = numbered(8, 8);
    bitmap_set_cpoint(g, 0, 0, 0);
    gr_blit(g, nullptr, 1, 0, 0, 255, 255, 255, g);
    for (int x = 1; x < 8; x++) EXPECT_EQ(pixel<uint32_t>(g, x, 3), src_px(x - 1, 3)) << x;
    gr_rotated_blit(g, nullptr, 0, 1, 0, 0, 100, 100, 255, 255, 255, g);
    EXPECT_EQ(pixel<uint32_t>(g, 0, 4), src_px(0, 3));
    bitmap_destroy(g);
}

}  // namespace
