// MAP graphs and PAL palettes: round trips, the reading rules and damaged files.
#include <cstring>

#include "asset_test_support.h"
#include "assets/fpg.h"
#include "assets/map.h"
#include "assets/pal.h"
#include "files/file.h"

namespace {

// Writes MAP graphs and PAL palettes into the scratch directory of AssetTest, loads them again and
// checks pixels, points, colours, return values and log lines. map16 builds small 16-bit records
// byte by byte so that tests can cut them, while graphs from pattern_graph go through gr_save_map
// first. A loaded graph is looked up in library 0 by the code gr_load_map returns, and 0 means
// failure. The palette tests also watch the system palette and palette_changed, which outlive a
// single call, so the order of loads within a test matters.
class AssetMap : public AssetTest {
protected:
    // A 16-bit MAP of 2 x 1 pixels with the given points.
    static Bytes map16(std::initializer_list<std::pair<unsigned, unsigned>> points, int code = 77) {
        // Without points the record takes 54 bytes: 8 of signature, 40 of size, code and name, 2
        // of point count and 4 of pixels. Each point adds 4 bytes before the pixels.
        ByteBuilder b;
        b.signature("m16").u16(2).u16(1).u32((uint32_t)code).name("hand made").u16((unsigned)points.size());
        for (auto [x, y] : points) b.u16(x).u16(y);
        // Both pixels are non-zero, so a pixel that was zeroed or skipped on loading can be told
        // from a stored one.
        b.u16(0xf800).u16(0x001f);
        return b.b;
    }
};

TEST_F(AssetMap, RoundTripInEveryDepthGivesAFreshSystemCode) {
    for (int depth : {1, 8, 16, 32}) {
        SCOPED_TRACE(depth);
        // A width of 13 makes a 1-bit row end inside its second byte, so the partly used byte is
        // covered too.
        Graph *g = pattern_graph(5, 13, 4, depth);
        strcpy(g->name, "saved graph");
        bitmap_set_cpoint(g, 0, 6, 1);
        // The negative y checks that coordinates keep their sign through the 16-bit fields.
        bitmap_set_cpoint(g, 1, 12, -2);
        if (depth == 8) g->format->palette = odd_palette();
        const std::string file = path("g.map");
        ASSERT_EQ(gr_save_map(g, file.c_str()), 1);
        EXPECT_EQ(read_file(file)[0], 0x1f);   // gzip
        const int code = gr_load_map(file.c_str());
        // The graph was created with code 5, but loading must hand out a code of 1000 or more.
        ASSERT_GE(code, 1000);
        const Graph *copy = bitmap_get(0, code);
        ASSERT_NE(copy, nullptr);
        expect_same_pixels(g, copy);
        EXPECT_STREQ(copy->name, "saved graph");
        ASSERT_EQ(copy->cpoint_count, 2u);
        EXPECT_EQ(copy->cpoints[1].x, 12);
        EXPECT_EQ(copy->cpoints[1].y, -2);
        EXPECT_EQ(copy->texture_stale, 1);
        EXPECT_EQ(copy->modified, GRAPH_UNCHANGED);
        if (depth == 8) {
            // Blue of index 255 is 255 ^ 0x55 = 170. Storing it without its two low bits brings it
            // back as 168.
            EXPECT_EQ(copy->format->palette->rgb[3 * 255 + 2], (255 ^ 0x55) & 0xfc);
        }
        bitmap_destroy(g);
    }
}

// A point is undefined only when both stored words are 0xffff. In the second point just x is
// 0xffff, so it is read as the signed value -1 beside y = 5.
TEST_F(AssetMap, StoredPointsAndCodeFollowTheReadingRules) {
    ASSERT_TRUE(write_file(path("p.map"), map16({{0xffff, 0xffff}, {0xffff, 5}}, 12)));
    const int a = gr_load_map(path("p.map").c_str());
    const int b = gr_load_map(path("p.map").c_str());
    ASSERT_GE(a, 1000);
    EXPECT_NE(a, b);   // never the stored code 12
    const Graph *g = bitmap_get(0, a);
    EXPECT_EQ(g->cpoints[0].x, CPOINT_UNDEFINED);
    EXPECT_EQ(g->cpoints[0].y, CPOINT_UNDEFINED);
    EXPECT_EQ(g->cpoints[1].x, -1);
    EXPECT_EQ(g->cpoints[1].y, 5);
    EXPECT_EQ(get_pixel(g, 0, 0), 0xf800u);
    EXPECT_EQ(g->info & GI_NOCOLORKEY, GI_NOCOLORKEY);   // analysed at once: no zero pixel
}

TEST_F(AssetMap, PlainAndGzipInputsLoadAlike) {
    ASSERT_TRUE(write_file(path("plain.map"), map16({})));
    ASSERT_TRUE(write_gzip(path("packed.map"), map16({})));
    const Graph *a = bitmap_get(0, gr_load_map(path("plain.map").c_str()));
    const Graph *b = bitmap_get(0, gr_load_map(path("packed.map").c_str()));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    expect_same_pixels(a, b);
}

TEST_F(AssetMap, DamagedFilesLoadNothingAndLogOneLine) {
    // With one point the record is 58 bytes long, so the cuts below run from 0 to 55 bytes. The
    // longest still holds half of the first pixel.
    const Bytes good = map16({{1, 2}});
    std::vector<Bytes> damaged;
    // (the last pixel word may be missing: a short last row is kept)
    for (size_t cut = 0; cut < good.size() - 2; cut++) damaged.emplace_back(good.begin(), good.begin() + (long)cut);
    ByteBuilder huge;
    // The claimed size needs about 17 GB of pixels, but only 1000 bytes follow the header.
    huge.signature("m32").u16(65535).u16(65535).u32(0).name("").u16(0).fill(1000);
    damaged.push_back(huge.b);
    ByteBuilder zero;
    // A width of zero must be refused even though the header is complete and bytes follow it.
    zero.signature("m32").u16(0).u16(4).u32(0).name("").u16(0).fill(64);
    damaged.push_back(zero.b);
    ByteBuilder points;
    // 60000 points would take 240000 bytes, and 64 are present.
    points.signature("m32").u16(1).u16(1).u32(0).name("").u16(60000).fill(64);
    damaged.push_back(points.b);
    for (const Bytes &bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        ASSERT_TRUE(write_file(path("bad.map"), bytes));
        // A new capture for each file keeps the count of one line from including earlier failures.
        AssetLog log;
        EXPECT_EQ(gr_load_map(path("bad.map").c_str()), 0);
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.contains("bad.map"));
    }
    // The first code given to loaded graphs must still be free. The capacity test keeps the index
    // in range if the table never grew that far.
    EXPECT_EQ(syslib->capacity > 1000 ? syslib->maps[1000] : nullptr, nullptr);
}

TEST_F(AssetMap, ShortLastRowIsKeptWithItsMissingPixelsZeroed) {
    Bytes bytes = map16({});
    bytes.pop_back();
    bytes.pop_back();   // the second pixel word is missing
    ASSERT_TRUE(write_file(path("short.map"), bytes));
    const Graph *g = bitmap_get(0, gr_load_map(path("short.map").c_str()));
    ASSERT_NE(g, nullptr);
    // The builder stored 0x001f here, so zero shows that the missing pixel was filled in.
    EXPECT_EQ(get_pixel(g, 1, 0), 0u);
}

TEST_F(AssetMap, SaveRefusesMissingAndOversizedGraphs) {
    EXPECT_EQ(gr_save_map(nullptr, path("n.map").c_str()), 0);
    // The MAP width field has 16 bits and ends at 65535, so 70000 cannot be stored. The refusal
    // must also leave no file behind.
    Graph *wide = bitmap_new(0, 70000, 1, 8);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(gr_save_map(wide, path("w.map").c_str()), 0);
    EXPECT_FALSE(exists(path("w.map")));
    bitmap_destroy(wide);
}

class AssetPal : public AssetTest {};

TEST_F(AssetPal, SaveAndLoadRoundDownToMultiplesOfFour) {
    Palette *p = odd_palette();
    ASSERT_EQ(gr_save_pal(path("a.pal").c_str(), p->rgb), 1);
    const Bytes raw = read_unzipped(path("a.pal"));
    // 8 bytes of signature, 768 of colours and 576 more after them.
    ASSERT_EQ(raw.size(), 1352u);
    EXPECT_EQ(memcmp(raw.data(), "pal\x1a\x0d\x0a\0\0", 8), 0);
    // Red of index 9 is 9, stored as 9 >> 2 = 2 and loaded again as 2 << 2 = 8.
    EXPECT_EQ(raw[8 + 3 * 9], 9 >> 2);
    Palette *q = gr_load_pal(path("a.pal").c_str());
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 768; i++) ASSERT_EQ(q->rgb[i], p->rgb[i] & 0xfc) << i;
    EXPECT_EQ(gr_system_palette()->rgb[3 * 9], 8);   // the first palette became the system one
    pal_destroy(p);
    pal_destroy(q);
}

TEST_F(AssetPal, LoadReplacesAnExistingSystemPaletteWithACopy) {
    Palette *old_sys = gr_system_palette_make(true);
    ASSERT_NE(old_sys, nullptr);
    ByteBuilder fpg;
    // An FPG header with a palette and no graphs is enough for gr_load_pal. Each component of 63
    // loads as 63 << 2 = 252.
    fpg.signature("fpg").fill(768, 63).fill(576);
    ASSERT_TRUE(write_file(path("w.fpg"), fpg.b));
    // Cleared just before the load, so that the 1 checked below comes from replacing the system
    // palette.
    palette_changed = 0;
    Palette *p = gr_load_pal(path("w.fpg").c_str());
    ASSERT_NE(p, nullptr);
    ASSERT_NE(gr_system_palette(), nullptr);
    // The two must be separate objects, because p is destroyed below while the system palette
    // stays in use.
    EXPECT_NE(gr_system_palette(), p);
    EXPECT_EQ(gr_system_palette()->rgb[100], 252);
    EXPECT_EQ(palette_changed, 1);
    pal_destroy(p);
}

TEST_F(AssetPal, ReadsThePaletteOfMapFilesAndRefusesOthers) {
    Graph *g = pattern_graph(0, 2, 2, 8);
    g->format->palette = odd_palette();
    ASSERT_EQ(gr_save_map(g, path("g.map").c_str()), 1);
    Palette *p = gr_load_pal(path("g.map").c_str());
    ASSERT_NE(p, nullptr);
    // Green of index 5 is 250, which comes back as 248.
    EXPECT_EQ(p->rgb[3 * 5 + 1], (255 - 5) & 0xfc);
    pal_destroy(p);
    bitmap_destroy(g);
    ByteBuilder m16;
    m16.signature("m16");
    ByteBuilder cut;
    // 700 of the 768 colour bytes are present. The other two inputs are a 16-bit MAP signature,
    // which brings no palette, and three bytes that cannot hold a signature.
    cut.signature("pal").fill(700);
    for (const Bytes &bytes : {m16.b, cut.b, Bytes{1, 2, 3}}) {
        ASSERT_TRUE(write_file(path("x.pal"), bytes));
        EXPECT_EQ(gr_load_pal(path("x.pal").c_str()), nullptr);
    }
    EXPECT_EQ(gr_load_pal(path("none.pal").c_str()), nullptr);
    EXPECT_EQ(gr_load_pal(nullptr), nullptr);
}

TEST_F(AssetPal, SystemPaletteSavesTheDefaultColoursWhenThereIsNone) {
    // No palette has been loaded or made in this test, so saving falls back to default_palette.
    ASSERT_EQ(gr_save_system_pal(path("s.pal").c_str()), 1);
    const Bytes raw = read_unzipped(path("s.pal"));
    ASSERT_EQ(raw.size(), 1352u);
    for (int i = 0; i < 768; i++) ASSERT_EQ(raw[8 + i], default_palette[i] >> 2);
    EXPECT_EQ(gr_save_pal(path("n.pal").c_str(), nullptr), 0);
}

}  // namespace
