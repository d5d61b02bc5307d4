// mod_map drawing of one graph into another: MAP_PUT, MAP_XPUT,
// MAP_XPUTNP and the trimming rules of MAP_BLOCK_COPY.
#include <gtest/gtest.h>

#include "graphics/blit.h"
#include "graphics/clear.h"
#include "modules/mod_map/mod_map.h"
#include "map_test_support.h"

namespace {

class MapPut : public MapFixture {
protected:
    // A 32-bit opaque graph whose pixel (x, y) carries x in green and y in
    // blue as 8v + 4, readable after the blend's rounding (v >> 3).
    int numbered(int w, int h) {
        const int code = call(modmap_map_new, {w, h, 32});
        Graph *g = bitmap_get(0, code);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) pixel<uint32_t>(g, x, y) = 0xff000000u | ((x * 8 + 4) << 8) | (y * 8 + 4);
        g->texture_stale = 1;
        return code;
    }
    int blank(int w, int h) { return call(modmap_map_new, {w, h, 32}); }
    uint32_t at(int code, int x, int y) { return pixel<uint32_t>(bitmap_get(0, code), x, y); }
    // Source pixel (sx, sy) of a numbered graph landed on (x, y).
    bool from(int code, int x, int y, int sx, int sy) {
        const uint32_t p = at(code, x, y);
        return p != 0 && (int)((p >> 8) & 0xff) >> 3 == sx && (int)(p & 0xff) >> 3 == sy;
    }
    int written(int code) {
        Graph *g = bitmap_get(0, code);
        int n = 0;
        for (uint32_t y = 0; y < g->height; y++)
            for (uint32_t x = 0; x < g->width; x++) n += pixel<uint32_t>(g, (int)x, (int)y) != 0;
        return n;
    }
};

TEST_F(MapPut, PutPlacesTheCentreOnThePoint) {
    const int src = numbered(4, 4), dst = blank(10, 10);
    EXPECT_EQ(call(modmap_map_put, {0, dst, src, 5, 5}), 1);
    EXPECT_TRUE(from(dst, 3, 3, 0, 0));
    EXPECT_TRUE(from(dst, 6, 6, 3, 3));
    EXPECT_EQ(written(dst), 16);
    EXPECT_EQ(call(modmap_map_put, {0, dst, 7777, 5, 5}), 0);
    EXPECT_EQ(call(modmap_map_put, {0, 7777, src, 5, 5}), 0);
}

TEST_F(MapPut, XputMirrorsAndScales) {
    const int src = numbered(4, 4), dst = blank(20, 20);
    EXPECT_EQ(call(modmap_map_xput, {0, dst, src, 5, 5, 0, 100, B_HMIRROR}), 1);
    EXPECT_TRUE(from(dst, 4, 3, 3, 0));   // mirrored centre: 4 - 1 - 2 = 1, so x starts at 4
    const int big = blank(20, 20);
    EXPECT_EQ(call(modmap_map_xput, {0, big, src, 10, 10, 0, 200, 0}), 1);
    EXPECT_GE(written(big), 64);   // 8 x 8, the span ends included
    EXPECT_LE(written(big), 81);
    const int np = blank(20, 20);
    EXPECT_EQ(call(modmap_map_xputnp, {0, np, 0, src, 10, 10, 0, 200, 100, 0}), 1);
    EXPECT_GE(written(np), 32);   // 8 x 4
    EXPECT_LE(written(np), 45);
    EXPECT_EQ(call(modmap_map_xputnp, {0, np, 0, 7777, 10, 10, 0, 100, 100, 0}), 0);
}

TEST_F(MapPut, BlockCopyKeepsEveryPixelAtItsOffset) {
    const int src = numbered(8, 8), dst = blank(10, 10);
    EXPECT_EQ(call(modmap_map_block_copy, {0, dst, 2, 3, src, 1, 1, 3, 2, 0}), 1);
    EXPECT_TRUE(from(dst, 2, 3, 1, 1));
    EXPECT_TRUE(from(dst, 4, 4, 3, 2));
    EXPECT_EQ(written(dst), 6);
}

TEST_F(MapPut, BlockCopyTrimsNegativeStarts) {
    const int src = numbered(8, 8), dst = blank(10, 10);
    // dx = -5: only the block's columns from sx + 5 on, to columns 0..
    EXPECT_EQ(call(modmap_map_block_copy, {0, dst, -5, 0, src, 0, 0, 8, 1, 0}), 1);
    EXPECT_TRUE(from(dst, 0, 0, 5, 0));
    EXPECT_TRUE(from(dst, 2, 0, 7, 0));
    EXPECT_EQ(written(dst), 3);
    const int dst2 = blank(10, 10);
    // sx = -2: the block shrinks by 2 and moves right by 2.
    EXPECT_EQ(call(modmap_map_block_copy, {0, dst2, 0, 0, src, -2, 0, 4, 1, 0}), 1);
    EXPECT_TRUE(from(dst2, 2, 0, 0, 0));
    EXPECT_TRUE(from(dst2, 3, 0, 1, 0));
    EXPECT_EQ(written(dst2), 2);
}

TEST_F(MapPut, BlockCopyEmptyResults) {
    const int src = numbered(8, 8), dst = blank(10, 10);
    EXPECT_EQ(call(modmap_map_block_copy, {0, dst, 0, 0, src, 8, 0, 4, 4, 0}), 0);   // cut to zero width
    EXPECT_EQ(call(modmap_map_block_copy, {0, dst, 12, 0, src, 0, 0, 4, 4, 0}), 1);  // beyond the right edge
    EXPECT_EQ(call(modmap_map_block_copy, {0, dst, 0, 0, src, 0, 0, 4, 0, 0}), 0);
    EXPECT_EQ(call(modmap_map_block_copy, {0, dst, 0x7fffffff, 0x7fffffff, src, -0x7fffffff, 0, 0x7fffffff, 4, 0}), 1);
    EXPECT_EQ(written(dst), 0);
    EXPECT_EQ(call(modmap_map_block_copy, {0, dst, 0, 0, 7777, 0, 0, 4, 4, 0}), 0);
}

TEST_F(MapPut, BlockCopyMirrored) {
    const int src = numbered(4, 1), dst = blank(4, 1);
    EXPECT_EQ(call(modmap_map_block_copy, {0, dst, 0, 0, src, 0, 0, 4, 1, B_HMIRROR}), 1);
    EXPECT_TRUE(from(dst, 0, 0, 3, 0));
    EXPECT_TRUE(from(dst, 3, 0, 0, 0));
}

}  // namespace
