// Graphs: creation limits and layout, control points, opacity analysis,
// clearing, cloning.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "core/vm_mem.h"
#include "graphics/clear.h"
#include "gfx_test_support.h"

namespace {

using GfxBitmap = GfxTest;

// Sizes are refused before anything is allocated with a wrapped byte count. 65536 x 65536 pixels
// of 4 bytes are 2^34 bytes, which is 0 in 32 bits, and 46341 squared is 2147488281, just past
// INT_MAX, so even one byte per pixel is too much.
TEST_F(GfxBitmap, NewRefusesBadSizesAndDepths) {
    struct Case {
        int w, h, depth;
    } refused[] = {{0, 1, 8},   {1, 0, 8},           {-1, 5, 8},          {5, -5, 32},
                   {5, 5, 24},  {5, 5, 0},           {5, 5, -8},          {65536, 65536, 32},
                   {INT_MAX, INT_MAX, 32}, {INT_MAX, 1, 32}, {46341, 46341, 8}};
    for (const Case &c : refused) {
        EXPECT_EQ(bitmap_new(0, c.w, c.h, c.depth), nullptr) << c.w << "x" << c.h << "x" << c.depth;
        EXPECT_EQ(bitmap_new_streaming(0, c.w, c.h, c.depth), nullptr);
    }
    uint8_t buf[64];
    // Four 32-bit pixels need 16 bytes, so a pitch of 8 would make rows overlap. The next call has
    // the right pitch and fails for the null buffer alone.
    EXPECT_EQ(bitmap_new_ex(0, 4, 4, 32, buf, 8), nullptr);        // pitch below a row
    EXPECT_EQ(bitmap_new_ex(0, 4, 4, 32, nullptr, 16), nullptr);   // no buffer
}

// A row takes its bits rounded up to whole bytes, and the pitch rounds that up to a multiple of 4.
// 33 pixels of 1 bit give 5 bytes and a pitch of 8; 5 pixels of 16 bits give 10 bytes and a pitch
// of 12.
TEST_F(GfxBitmap, RowBytesAndPitchByDepth) {
    struct Case {
        int w, depth, row_bytes, pitch;
    } cases[] = {{1, 1, 1, 4},   {9, 1, 2, 4},    {33, 1, 5, 8},  {3, 8, 3, 4},
                 {4, 8, 4, 4},   {5, 16, 10, 12}, {3, 32, 12, 12}};
    for (const Case &c : cases) {
        Graph *g = bitmap_new(7, c.w, 3, c.depth);
        ASSERT_NE(g, nullptr);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.depth);
        EXPECT_EQ(g->row_bytes, c.row_bytes);
        EXPECT_EQ(g->pitch, (uint32_t)c.pitch);
        EXPECT_EQ(g->format->depth, c.depth);
        EXPECT_EQ(g->code, 7);
        EXPECT_EQ(g->name[0], 0);
        EXPECT_EQ(g->cpoint_count, 0u);
        EXPECT_EQ(g->modified, 0);
        EXPECT_EQ(g->info, 0u);
        EXPECT_EQ(g->texture_stale, 0);
        EXPECT_TRUE(vm_contains(g->data));   // programs may be handed the buffer
        // The address must be valid over the full pitch times height, padding included, not just
        // at its first byte.
        EXPECT_TRUE(vm_valid(vm_addr(g->data), g->pitch * g->height));
        bitmap_destroy(g);
    }
    bitmap_destroy(nullptr);
}

TEST_F(GfxBitmap, ExternalBufferStaysWithItsOwner) {
    // Four rows of 20 bytes, of which three 32-bit pixels fill 12. The remaining 8 bytes of each
    // row are the caller's padding, so the graph has to keep the given pitch instead of working
    // out its own.
    alignas(4) uint8_t buf[4 * 20];
    memset(buf, 0x5a, sizeof buf);
    Graph *g = bitmap_new_ex(0, 3, 4, 32, buf, 20);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->data, buf);
    EXPECT_EQ(g->pitch, 20u);
    EXPECT_EQ(g->info, GI_EXTERNAL_DATA);
    // A graph over a caller's buffer starts with its texture stale, unlike one from bitmap_new,
    // which starts at 0.
    EXPECT_EQ(g->texture_stale, 1);
    bitmap_destroy(g);   // must not free the caller's buffer
    EXPECT_EQ(buf[79], 0x5a);
}

// Point 0 is the centre when it is defined; otherwise the centre is half the size in whole
// numbers, here 11 / 2 = 5 and 6 / 2 = 3.
TEST_F(GfxBitmap, ControlPoints) {
    Graph *g = bitmap_new(0, 11, 6, 8);
    int cx, cy;
    bitmap_get_center(g, &cx, &cy);
    EXPECT_EQ(cx, 5);
    EXPECT_EQ(cy, 3);
    // Setting point 3 of an empty list grows it to four entries. The skipped ones must read as
    // undefined, or point 0 would move the centre to a place nobody set.
    EXPECT_EQ(bitmap_set_cpoint(g, 3, 10, 10), 1);
    ASSERT_EQ(g->cpoint_count, 4u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(g->cpoints[i].x, CPOINT_UNDEFINED);
        EXPECT_EQ(g->cpoints[i].y, CPOINT_UNDEFINED);
    }
    EXPECT_EQ(g->cpoints[3].x, 10);
    // Point 3 does not affect the centre, so setting it leaves the graph unmodified; setting point
    // 0 below marks it changed.
    EXPECT_EQ(g->modified, 0);
    bitmap_get_center(g, &cx, &cy);   // point 0 undefined: still the middle
    EXPECT_EQ(cx, 5);
    // A centre may lie outside the graph: (-2, 7) is left of and below an 11 x 6 one.
    EXPECT_EQ(bitmap_set_cpoint(g, 0, -2, 7), 1);
    EXPECT_EQ(g->modified, GRAPH_CHANGED);
    bitmap_get_center(g, &cx, &cy);
    EXPECT_EQ(cx, -2);
    EXPECT_EQ(cy, 7);
    EXPECT_EQ(bitmap_add_cpoint(g, 1, 2), 1);
    EXPECT_EQ(g->cpoint_count, 5u);
    EXPECT_EQ(g->cpoints[4].y, 2);
    EXPECT_EQ(bitmap_set_cpoint(g, -1, 0, 0), 0);
    // An index of INT_MAX would need a count of INT_MAX + 1, which overflows an int. Refused calls
    // return 0 and leave the five points as they were.
    EXPECT_EQ(bitmap_set_cpoint(g, INT_MAX, 0, 0), 0);
    EXPECT_EQ(bitmap_set_cpoint(nullptr, 0, 0, 0), 0);
    EXPECT_EQ(g->cpoint_count, 5u);
    bitmap_destroy(g);
}

// In 8 and 16 bits a single pixel of value 0 makes a graph not opaque. In 32 bits a pixel of alpha
// 0 but non-zero colour does not spoil an otherwise solid graph, yet a graph made wholly of such
// pixels is not opaque.
TEST_F(GfxBitmap, OpacityAnalysis) {
    struct Case {
        int depth;
        uint32_t fill, odd;   // odd: the value of pixel (2, 1)
        bool opaque;
    } cases[] = {
        {8, 5, 5, true},          {8, 5, 0, false},           {8, 0, 0, false},
        {16, 0x8000, 1, true},    {16, 0x8000, 0, false},
        {32, 0xff000000, 0x00ffffff, true},   // neither transparent nor solid
        {32, 0x00123456, 0x00123456, false},  // nothing solid
        {32, 0x01000000, 0, false},
    };
    for (const Case &c : cases) {
        Graph *g = bitmap_new(0, 5, 3, c.depth);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 5; x++) {
                uint32_t v = x == 2 && y == 1 ? c.odd : c.fill;
                if (c.depth == 8) pixel<uint8_t>(g, x, y) = (uint8_t)v;
                if (c.depth == 16) pixel<uint16_t>(g, x, y) = (uint16_t)v;
                if (c.depth == 32) pixel<uint32_t>(g, x, y) = v;
            }
        g->modified = GRAPH_PIXELS_WRITTEN;
        // The flag is set beforehand, so the cases expecting false show that the analysis clears
        // it and does not merely leave it alone.
        g->info = GI_NOCOLORKEY;
        bitmap_analyze(g);
        EXPECT_EQ((g->info & GI_NOCOLORKEY) != 0, c.opaque) << c.depth << " " << std::hex << c.fill << " " << c.odd;
        // The pending analysis is done, but the graph still counts as changed for whoever draws
        // it.
        EXPECT_EQ(g->modified, GRAPH_CHANGED);
        bitmap_destroy(g);
    }
}

// The colour is cut to the depth before use: 0x1234 fills 8-bit pixels with 0x34, and 0x100
// becomes 0, which is transparent. In 1 bit, a non-zero colour such as 7 sets every bit.
TEST_F(GfxBitmap, ClearAsFillsEveryDepth) {
    struct Case {
        int depth;
        uint32_t colour;
        uint8_t first_byte;
        bool opaque;
    } cases[] = {
        {1, 7, 0xff, true},
        {8, 0x1234, 0x34, true},
        {16, 0x1001f, 0x1f, true},
        {32, 0xff000000, 0x00, true},
        {32, 0x80ffffff, 0xff, false},
        {8, 0x100, 0x00, false},    // pixel value 0 in 8 bits: a plain clear
        {16, 0x30000, 0x00, false},
        {32, 0, 0x00, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " " << std::hex << c.colour);
        Graph *g = bitmap_new(0, 7, 3, c.depth);
        memset(g->data, 0x77, g->pitch * g->height);
        gr_clear_as(g, c.colour);
        // The last row is read, where a fill that stopped early would still show 0x77. The
        // expected byte is the pixel's lowest one, as memory is little-endian.
        EXPECT_EQ(((uint8_t *)g->data)[g->pitch * 2], c.first_byte);
        EXPECT_EQ((g->info & GI_NOCOLORKEY) != 0, c.opaque);
        EXPECT_EQ(g->modified, GRAPH_CHANGED);
        EXPECT_EQ(g->texture_stale, 1);
        if (c.depth == 16) {
            // The last pixel of an odd width is the one that a fill writing several pixels at a
            // time could miss.
            EXPECT_EQ(pixel<uint16_t>(g, 6, 2), (uint16_t)c.colour);
        } else if (c.depth == 32) {
            EXPECT_EQ(pixel<uint32_t>(g, 6, 2), c.colour);
        }
        bitmap_destroy(g);
    }
    gr_clear_as(nullptr, 5);
    gr_clear(nullptr);
}

TEST_F(GfxBitmap, CloneCopiesPixelsPointsAndSharesThePalette) {
    Palette *p = pal_new(nullptr);
    alignas(4) uint8_t buf[6 * 10];
    for (int i = 0; i < 60; i++) buf[i] = (uint8_t)i;
    // Five 8-bit pixels need a pitch of 8 in the clone against 10 here, so rows must be copied one
    // by one; a single block copy would shift every row after the first.
    Graph *src = bitmap_new_ex(0, 5, 6, 8, buf, 10);   // wider pitch than the clone's
    src->format->palette = pal_use(p);
    bitmap_set_cpoint(src, 1, 3, 4);
    src->info |= GI_NOCOLORKEY;
    src->modified = GRAPH_PIXELS_WRITTEN;
    Graph *c = bitmap_clone(src);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->code, 0);
    EXPECT_EQ(c->pitch, 8u);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 5; x++) EXPECT_EQ(pixel<uint8_t>(c, x, y), buf[y * 10 + x]);
    ASSERT_EQ(c->cpoint_count, 2u);
    // Each graph needs its own point array, since both are destroyed separately below.
    EXPECT_NE(c->cpoints, src->cpoints);
    EXPECT_EQ(c->cpoints[1].y, 4);
    // GI_EXTERNAL_DATA of the source is not carried over: the clone owns its pixels and has to
    // free them.
    EXPECT_EQ(c->info, GI_NOCOLORKEY);
    EXPECT_EQ(c->modified, GRAPH_PIXELS_WRITTEN);
    EXPECT_EQ(c->texture_stale, 1);
    EXPECT_EQ(c->format->palette, p);
    // One use each for the test, the source and the clone. Destroying the two graphs gives theirs
    // back and leaves the test's own for pal_destroy.
    EXPECT_EQ(p->use_count, 3);
    bitmap_destroy(src);
    bitmap_destroy(c);
    EXPECT_EQ(p->use_count, 1);
    pal_destroy(p);
    EXPECT_EQ(bitmap_clone(nullptr), nullptr);
}

}  // namespace
