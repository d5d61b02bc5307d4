// Palettes: reference counts shared by graphs, the system palette, colour
// copies, rotation, handles, and the translucency tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "graphics/alpha_tables.h"
#include "graphics/colour.h"
#include "gfx_test_support.h"

namespace {

using GfxPalette = GfxTest;

// Follows palettes through reference counting, colour changes and blend tables by calling the
// graphics core and reading back its fields and globals. A palette starts with one count for its
// creator, each graph holding it adds one, and dropping the last through pal_destroy or an
// unloaded graph frees it. Tests on the fixture begin with a fresh core and leave no system
// palette behind. The table tests at the end have no fixture and depend on that: their expected
// colours come from default_palette, while gr_find_nearest_color searches the system palette once
// there is one.
TEST_F(GfxPalette, SharedByTwoGraphsLivesUntilTheSecondGoes) {
    Palette *p = pal_new_rgb(default_palette);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(first_palette, p);
    int id = pal_handle(p);
    EXPECT_GT(id, 0);
    EXPECT_EQ(pal_handle(p), id);
    int lib = grlib_new();
    for (int code : {1, 2}) {
        ASSERT_GE(grlib_add_map(lib, bitmap_new(code, 4, 4, 8)), 0);
        EXPECT_EQ(pal_map_assign(lib, code, p), 1);
    }
    // The count is 3 here, one for the creator and one for each graph, so this call only takes it
    // to 2 and p may still be read.
    pal_destroy(p);   // the creator's reference
    EXPECT_EQ(p->use_count, 2);
    EXPECT_EQ(grlib_unload_map(lib, 1), 1);
    EXPECT_EQ(p->use_count, 1);
    EXPECT_TRUE(palette_listed(p));
    EXPECT_EQ(pal_from_handle(id), p);
    EXPECT_EQ(grlib_unload_map(lib, 2), 1);
    // p dangles from here on. palette_listed only compares addresses along the list, so it may
    // still be given p, but p->use_count must not be read.
    EXPECT_FALSE(palette_listed(p));
    EXPECT_EQ(pal_from_handle(id), nullptr);   // a freed palette's handle answers none
}

TEST_F(GfxPalette, AssignReplacesAndRemoveDrops) {
    int lib = grlib_new();
    grlib_add_map(lib, bitmap_new(3, 2, 2, 8));
    grlib_add_map(lib, bitmap_new(4, 2, 2, 16));
    Palette *a = pal_new(nullptr), *b = pal_new(nullptr);
    EXPECT_EQ(pal_map_assign(lib, 3, a), 1);
    EXPECT_EQ(pal_map_assign(lib, 3, a), 1);   // the same palette again keeps one count
    EXPECT_EQ(a->use_count, 2);
    // Replacing a with b gives back the graph's count on a (2 to 1) and takes one on b (1 to 2).
    EXPECT_EQ(pal_map_assign(lib, 3, b), 1);
    EXPECT_EQ(a->use_count, 1);
    EXPECT_EQ(b->use_count, 2);
    EXPECT_EQ(bitmap_get(lib, 3)->modified, GRAPH_CHANGED);
    EXPECT_EQ(pal_map_remove(lib, 3), 1);
    EXPECT_EQ(b->use_count, 1);
    EXPECT_EQ(bitmap_get(lib, 3)->format->palette, nullptr);
    EXPECT_EQ(pal_map_assign(lib, 4, a), 0);    // not 8-bit
    EXPECT_EQ(pal_map_assign(lib, 99, a), 0);   // no graph
    EXPECT_EQ(pal_map_remove(lib + 1, 3), 0);
    // The count of a goes from 1 to 0 and then stays there. Reaching 0 this way leaves the palette
    // in the list, so pal_destroy is still needed below and has to free a palette whose count is
    // already 0.
    EXPECT_EQ(pal_discard(a), 0);
    EXPECT_EQ(pal_discard(a), 0);   // never below 0, never freed
    EXPECT_TRUE(palette_listed(a));
    EXPECT_EQ(pal_discard(nullptr), 0);
    EXPECT_EQ(pal_use(nullptr), nullptr);
    pal_destroy(a);
    pal_destroy(b);
    EXPECT_FALSE(palette_listed(a));
    EXPECT_FALSE(palette_listed(b));
}

TEST_F(GfxPalette, ColourEquivalentsAreScreenColours) {
    // The 762 bytes not given are zero, which makes entry 2 black: its screen colour is
    // 0xff000000, opaque and not 0.
    uint8_t rgb[768] = {1, 2, 3, 0xff, 0x80, 0x01};
    Palette *p = pal_new_rgb(rgb);
    EXPECT_EQ(p->colorequiv[0], 0xff010203u);
    EXPECT_EQ(p->colorequiv[1], 0xffff8001u);
    EXPECT_EQ(p->colorequiv[2], 0xff000000u);
    Palette *copy = pal_new(p);
    EXPECT_EQ(memcmp(copy->rgb, p->rgb, 768), 0);
    EXPECT_EQ(copy->colorequiv[1], 0xffff8001u);
    EXPECT_EQ(default_colorequiv[22], 0xfffc0000u);
    EXPECT_EQ(pal_new_rgb(nullptr), nullptr);
    pal_destroy(copy);
    pal_destroy(p);
}

TEST_F(GfxPalette, GetAndSetCopyClippedRanges) {
    Palette *p = pal_new_rgb(default_palette);
    uint8_t out[768];
    memset(out, 0xee, sizeof out);
    EXPECT_EQ(pal_get(p, 250, 100, out), 1);   // only 6 colours exist from 250
    // Entries 250 to 255 take 6 * 3 = 18 bytes from offset 250 * 3 = 750. Byte 18 keeps its 0xee
    // filler, so nothing was written past the clipped run.
    EXPECT_EQ(memcmp(out, default_palette + 750, 18), 0);
    EXPECT_EQ(out[18], 0xee);
    struct Refused {
        int first, count;
    } refused[] = {{256, 1}, {0, 0}, {0, -3}, {-1, 10}};
    // Only the end of a range is clipped. A negative first index is refused outright, even though
    // {-1, 10} would reach the valid entries 0 to 8.
    for (const Refused &r : refused) {
        EXPECT_EQ(pal_get(p, r.first, r.count, out), 0);
        EXPECT_EQ(pal_set(p, r.first, r.count, out), 0);
    }
    uint8_t in[6] = {1, 2, 3, 4, 5, 6};
    // Of the two entries asked for only 255 exists: bytes 765 to 767 take 1, 2, 3, and 4, 5, 6 are
    // left over.
    EXPECT_EQ(pal_set(p, 255, 2, in), 1);
    EXPECT_EQ(p->rgb[765], 1);
    EXPECT_EQ(p->rgb[767], 3);
    pal_destroy(p);
}

TEST_F(GfxPalette, SystemPaletteIsMadeOnDemand) {
    EXPECT_EQ(gr_system_palette(), nullptr);
    EXPECT_EQ(gr_system_rgb(), default_palette);
    uint8_t out[3];
    EXPECT_EQ(pal_get(nullptr, 16, 1, out), 1);   // made from the default colours
    Palette *sys = gr_system_palette();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(out[0], 0x28);
    EXPECT_EQ(sys->use_count, 1);
    EXPECT_TRUE(palette_listed(sys));
    // The system palette has a single count, so this frees it and also clears the system pointer.
    // The fixture's TearDown loop needs that to end.
    pal_destroy(sys);
    EXPECT_EQ(gr_system_palette(), nullptr);

    // The flag is a global that outlives a test, so it is zeroed for the later check to show that
    // gr_set_colors raised it.
    palette_changed = 0;
    uint8_t red[3] = {255, 0, 0};
    gr_set_colors(5, 1, red);   // made all black first
    sys = gr_system_palette();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->rgb[15], 255);
    // Entry 16 has red 0x28 in the default colours, as read above, so 0 shows that this palette
    // began black instead.
    EXPECT_EQ(sys->rgb[3 * 16], 0);
    EXPECT_EQ(palette_changed, 1);
    gr_set_rgb(6, 63, 32, 1);
    gr_set_rgb(7, 64, -1, 0);   // 6-bit channels, limited
    gr_set_rgb(256, 1, 1, 1);   // ignored
    // Channels are multiplied by 4 and limited afterwards: 63 gives 252, 32 gives 128 and 1 gives
    // 4, while 64 gives 256, cut to 255, and -1 is raised to 0.
    EXPECT_EQ(sys->rgb[18], 252);
    EXPECT_EQ(sys->rgb[19], 128);
    EXPECT_EQ(sys->rgb[20], 4);
    EXPECT_EQ(sys->rgb[21], 255);
    EXPECT_EQ(sys->rgb[22], 0);
    gr_get_colors(5, 1, out);
    EXPECT_EQ(out[0], 255);
    // A direct write to rgb leaves colorequiv behind. gr_refresh_palette rebuilds it from rgb and
    // clears the changed flag.
    sys->rgb[0] = 9;
    gr_refresh_palette();
    EXPECT_EQ(sys->colorequiv[0], 0xff090000u);
    EXPECT_EQ(palette_changed, 0);
    // Entries 5 and 7 are both 255, 0, 0 by now, so this also shows that the lower index wins a
    // tie.
    EXPECT_EQ(gr_find_nearest_color(255, 0, 0), 5);   // searches the system palette now
}

TEST_F(GfxPalette, RollRotatesARun) {
    // Makes the system palette, so sys is not null. The lambda keeps reading through sys, so later
    // gr_set_colors calls must write into this same palette.
    gr_set_colors(0, 256, default_palette);
    Palette *sys = gr_system_palette();
    auto entry = [&](int i) { return sys->rgb[3 * i] << 16 | sys->rgb[3 * i + 1] << 8 | sys->rgb[3 * i + 2]; };
    auto old = [](int i) {
        return default_palette[3 * i] << 16 | default_palette[3 * i + 1] << 8 | default_palette[3 * i + 2];
    };
    // A step of 1 moves each colour one place down and the first to the end: 10, 11, 12 becomes
    // 11, 12, 10. Step 4 does the same, as 4 % 3 = 1.
    struct Case {
        int first, count, step;
        int expect[3];   // old indexes now at first, first + 1, first + 2
    } cases[] = {
        {10, 3, 4, {11, 12, 10}},     // step reduced modulo the run
        {10, 3, 1, {11, 12, 10}},
        {10, 3, -1, {12, 10, 11}},
        {10, 3, 3, {10, 11, 12}},     // a whole turn
        {253, 99, 1, {254, 255, 253}},  // the run ends at 255
        {10, 0, 1, {10, 11, 12}},     // refused
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.count << " " << c.step);
        gr_set_colors(0, 256, default_palette);
        gr_roll_palette(c.first, c.count, c.step);
        for (int i = 0; i < 3; i++) EXPECT_EQ(entry(c.first + i), old(c.expect[i]));
        // The entry after the run must stay put. A run ending at 255 has none, so entry 0 is
        // checked, which a rotation wrapping past the end would disturb.
        EXPECT_EQ(entry(c.first + 3 < 256 ? c.first + 3 : 0), old(c.first + 3 < 256 ? c.first + 3 : 0));
    }
}

// The levels fit groups of width 256 / steps, each answering with its middle. With 3 steps the
// width is 85: alpha 84 gives 0 + 42, alpha 85 gives 85 + 42 = 127, and alpha 255 gives 255 + 42 =
// 297, cut to the cap.
TEST(GfxAlphaTables, LevelsFollowTheSteps) {
    struct Case {
        int steps, alpha, cap, level;
    } cases[] = {
        {16, 0, 256, 8},   {16, 15, 256, 8},  {16, 16, 256, 24}, {16, 255, 256, 248},
        {3, 84, 256, 42},  {3, 85, 256, 127}, {3, 255, 256, 256}, {3, 255, 255, 255},
        {0, 0, 256, 128},  {-4, 255, 256, 128},   // one table for every alpha
        {200, 255, 256, 255}, {128, 254, 256, 255}, {200, 1, 256, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gr_alpha_level(c.steps, c.alpha, c.cap), c.level) << c.steps << " " << c.alpha;
}

TEST(GfxAlphaTables, Alpha16ScalesEveryChannel) {
    EXPECT_EQ(gr_alpha16(0), gr_alpha16(15));   // one group with the default 16 steps
    EXPECT_NE(gr_alpha16(15), gr_alpha16(16));
    const uint16_t *t = gr_alpha16(200);   // level 200 / 16 * 16 + 8 = 200
    for (uint32_t c : {0x0000u, 0xffffu, 0xf800u, 0x07e0u, 0x001fu, 0x1234u, 0x8421u}) {
        // Each channel is widened to 8 bits, scaled by 200 / 256 and narrowed again. For 0xf800,
        // red is 248 * 200 >> 8 = 193, then 193 >> 3 = 24, so the entry is 0xc000.
        uint32_t r = ((((c >> 11) & 31) << 3) * 200 >> 8) >> 3;
        uint32_t g = ((((c >> 5) & 63) << 2) * 200 >> 8) >> 2;
        uint32_t b = (((c & 31) << 3) * 200 >> 8) >> 3;
        EXPECT_EQ(t[c], r << 11 | g << 5 | b) << std::hex << c;
    }
}

TEST(GfxAlphaTables, Alpha8MixesThroughTheSystemPalette) {
    const uint8_t *t = gr_alpha8(100);   // level 104
    const int e = 104;
    for (int k = 0; k < 256; k++) ASSERT_EQ(t[k], k);   // transparent source keeps the destination
    const uint8_t *pal = default_palette;
    for (int j : {1, 22, 100, 255})
        for (int k : {0, 7, 130}) {
            // The row is the source and the column the destination. The weights add up to 255 but
            // the sum is divided by 256, so 255 over 255 mixes to 254, and the expected value must
            // round the same way.
            const uint8_t *s = pal + 3 * j, *d = pal + 3 * k;
            int want = gr_find_nearest_color((s[0] * e + d[0] * (255 - e)) >> 8,
                                             (s[1] * e + d[1] * (255 - e)) >> 8,
                                             (s[2] * e + d[2] * (255 - e)) >> 8);
            EXPECT_EQ(t[j * 256 + k], want) << j << " " << k;
        }
}

TEST(GfxAlphaTables, TransTableMixesHalfAndHalf) {
    trans_table_updated = 0;
    gr_make_trans_table();
    EXPECT_EQ(trans_table_updated, 1);
    const uint8_t *pal = default_palette;
    for (int k = 0; k < 256; k++) {
        ASSERT_EQ(trans_table[k], k);               // row 0 is the identity
        // The diagonal holds a colour mixed with itself. It keeps its index even where halving
        // loses a unit, as 127 + 127 = 254 does for 255.
        ASSERT_EQ(trans_table[k * 256 + k], k);
    }
    for (int i : {5, 40, 200, 255})
        for (int j : {0, 3, 39}) {   // the mix is searched among the indexes between the two
            const uint8_t *ci = pal + 3 * i, *cj = pal + 3 * j;
            int want = find_nearest_color(pal, std::min(i, j), std::max(i, j), ci[0] / 2 + cj[0] / 2,
                                          ci[1] / 2 + cj[1] / 2, ci[2] / 2 + cj[2] / 2);
            EXPECT_EQ(trans_table[i * 256 + j], want) << i << " " << j;
            // Index 0 breaks the symmetry: row 0 is the identity, so (0, 5) gives 5, while (5, 0)
            // is really mixed and gives 3. The mirrored entry is therefore compared only for other
            // indexes.
            if (j) {
                EXPECT_EQ(trans_table[j * 256 + i], want);
            }
        }
    EXPECT_EQ(trans_table[5 * 256 + 0], 3);   // 0x545454 / 2 is nearest to 0x303030
}

}  // namespace
