// FPG libraries: round trips in every depth, the reading rules (codes out
// of range, duplicates, signatures) and damaged files.
#include <cstring>

#include "asset_test_support.h"
#include "assets/fpg.h"

namespace {

// Tests loading and saving of FPG graph libraries. The fixture makes input in two ways:
// make_library builds a library in memory for save and load round trips, while header8 and record
// compose file bytes by hand, so that a test can write codes, sizes or cuts that saving would not
// produce. Each file is then loaded through gr_load_fpg, and the test inspects the library, its
// graphs or the captured log. A load gives a library id, or -1 when the file is refused.
class AssetFpg : public AssetTest {
protected:
    // A library with graphs 1 (named, with points) and 999, of one depth.
    int make_library(int depth) {
        const int lib = grlib_new();
        Graph *a = pattern_graph(1, 10, 3, depth);
        // The text has 39 characters, and the round trip expects the first 31 back, since the
        // 32-byte name field of a record keeps room for a terminator.
        strcpy(a->name, "a name of forty characters, cut at 31..");
        bitmap_set_cpoint(a, 0, 4, 2);
        // Setting point 2 without point 1 gives three points with a gap, which must be saved and
        // loaded as undefined.
        bitmap_set_cpoint(a, 2, -3, 7);   // point 1 stays undefined
        Graph *b = pattern_graph(999, 3, 5, depth);
        if (depth == 8) {
            Palette *p = odd_palette();
            // Both graphs take their own use of the palette before pal_destroy gives up the first
            // one, so it stays alive for them.
            a->format->palette = pal_use(p);
            b->format->palette = pal_use(p);
            pal_destroy(p);
        }
        EXPECT_EQ(grlib_add_map(lib, a), 1);
        EXPECT_EQ(grlib_add_map(lib, b), 999);
        return lib;
    }
    // One record of an FPG file.
    static void record(ByteBuilder &out, int code, int w, int h, int depth, uint8_t value = 1) {
        // The record header is 64 bytes: code, an unused word, a 32-byte name, 12 filler bytes,
        // width, height and the number of points, here 0.
        out.u32((uint32_t)code).u32(0).name("g").fill(12).u32((uint32_t)w).u32((uint32_t)h).u32(0);
        // Rows are rounded up to whole bytes: a 3 x 2 graph at 8 bits takes (24 + 7) / 8 = 3 bytes
        // per row, 6 in all.
        out.fill((size_t)h * ((w * depth + 7) / 8), value);
    }
    // Signature of 8 bytes, 768 palette bytes and 576 filler bytes: records start at 1352.
    static ByteBuilder header8() {
        ByteBuilder b;
        b.signature("fpg").fill(768, 10).fill(576);
        return b;
    }
};

TEST_F(AssetFpg, RoundTripKeepsCodesNamesPointsPixelsInEveryDepth) {
    for (int depth : {1, 8, 16, 32}) {
        SCOPED_TRACE(depth);
        const int lib = make_library(depth);
        const std::string file = path("lib.fpg");
        ASSERT_EQ(gr_save_fpg(lib, file.c_str()), 1);
        const Bytes raw = read_file(file);
        ASSERT_GE(raw.size(), 2u);
        EXPECT_EQ(raw[0], 0x1f);   // written through gzip
        EXPECT_EQ(raw[1], 0x8b);

        const int loaded = gr_load_fpg(file.c_str());
        ASSERT_GE(loaded, 0);
        for (int code : {1, 999}) {
            const Graph *orig = bitmap_get(lib, code), *copy = bitmap_get(loaded, code);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->code, code);
            expect_same_pixels(orig, copy);
            EXPECT_EQ(copy->modified, GRAPH_PIXELS_WRITTEN);
        }
        const Graph *a = bitmap_get(loaded, 1);
        EXPECT_STREQ(a->name, "a name of forty characters, cut");
        ASSERT_EQ(a->cpoint_count, 3u);
        EXPECT_EQ(a->cpoints[0].x, 4);
        EXPECT_EQ(a->cpoints[1].x, CPOINT_UNDEFINED);
        EXPECT_EQ(a->cpoints[1].y, CPOINT_UNDEFINED);
        EXPECT_EQ(a->cpoints[2].x, -3);
        EXPECT_EQ(a->cpoints[2].y, 7);
        if (depth == 8) {
            const Palette *p = a->format->palette;
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p, bitmap_get(loaded, 999)->format->palette);   // one shared palette
            EXPECT_EQ(p->use_count, 2);
            // Palette components are stored divided by 4 and multiplied on loading, so 7 becomes 1
            // and then 4, while 248 becomes 62 and then 248.
            EXPECT_EQ(p->rgb[3 * 7], 4);       // 7 rounded down to a multiple of 4
            EXPECT_EQ(p->rgb[3 * 7 + 1], 248); // 248 stays
        }
        grlib_destroy(lib);
        grlib_destroy(loaded);
    }
}

// An f16 file needs nothing after its signature, while an 8-bit one also carries the palette block
// before its first record.
TEST_F(AssetFpg, SignatureOnlyFilesLoadEmptyLibraries) {
    ByteBuilder f16;
    f16.signature("f16");
    ASSERT_TRUE(write_file(path("e16.fpg"), f16.b));
    ASSERT_TRUE(write_file(path("e8.fpg"), header8().b));
    for (const char *name : {"e16.fpg", "e8.fpg"}) {
        const int lib = gr_load_fpg(path(name).c_str());
        ASSERT_GE(lib, 0) << name;
        EXPECT_NE(grlib_get(lib), nullptr);
    }
}

TEST_F(AssetFpg, CodeOutsideRangeEndsTheLibrarySilently) {
    // 0 and 1000 lie just outside the valid codes 1 to 999. The good record 7 behind the bad one
    // shows that reading stops there instead of skipping it.
    for (int bad : {0, 1000}) {
        ByteBuilder b = header8();
        record(b, 5, 2, 2, 8);
        record(b, 6, 2, 2, 8);
        record(b, bad, 2, 2, 8);
        record(b, 7, 2, 2, 8);
        ASSERT_TRUE(write_file(path("f.fpg"), b.b));
        AssetLog log;
        const int lib = gr_load_fpg(path("f.fpg").c_str());
        ASSERT_GE(lib, 0);
        EXPECT_NE(bitmap_get(lib, 5), nullptr);
        EXPECT_NE(bitmap_get(lib, 6), nullptr);
        EXPECT_EQ(bitmap_get(lib, 7), nullptr);
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST_F(AssetFpg, LaterRecordOfSameCodeReplacesEarlier) {
    // The two records differ in width and fill, so both checks tell which one was kept.
    ByteBuilder b;
    b.signature("f32", 7);   // version byte is not examined
    record(b, 3, 1, 1, 32, 0x11);
    record(b, 3, 2, 1, 32, 0x22);
    ASSERT_TRUE(write_file(path("d.fpg"), b.b));
    const int lib = gr_load_fpg(path("d.fpg").c_str());
    ASSERT_GE(lib, 0);
    const Graph *g = bitmap_get(lib, 3);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->width, 2u);
    EXPECT_EQ(get_pixel(g, 0, 0), 0x22222222u);
}

TEST_F(AssetFpg, BadSignaturesAreRejected) {
    ByteBuilder seventh;
    seventh.signature("f32");
    // Changes one byte inside an otherwise valid signature; the two-byte file below is too short
    // to hold one.
    seventh.b[6] = 1;
    ByteBuilder unknown;
    unknown.signature("f08");
    for (const Bytes &bytes : {seventh.b, unknown.b, Bytes{'f', 'p'}}) {
        ASSERT_TRUE(write_file(path("s.fpg"), bytes));
        EXPECT_EQ(gr_load_fpg(path("s.fpg").c_str()), -1);
    }
    EXPECT_EQ(gr_load_fpg(path("missing.fpg").c_str()), -1);
}

// Every truncation of a small file: pixel cuts fail with nothing left
// behind, cuts inside a record header end the library early.
TEST_F(AssetFpg, TruncatedFilesNeverLeaveHalfLibraries) {
    ByteBuilder b = header8();
    record(b, 1, 3, 2, 8);
    record(b, 2, 3, 2, 8);
    // The first record's pixels occupy bytes 1416 to 1421, so the first complete graph ends at
    // 1422.
    const size_t first_end = 1352 + 64 + 6;
    for (size_t cut = 1352; cut < b.b.size(); cut++) {
        SCOPED_TRACE(cut);
        ASSERT_TRUE(write_file(path("t.fpg"), Bytes(b.b.begin(), b.b.begin() + (long)cut)));
        // Making and destroying a library finds out which id is handed out next. If that id is
        // still empty after a failed load, the load gave back the library it had begun.
        const int probe = grlib_new();
        grlib_destroy(probe);
        const int lib = gr_load_fpg(path("t.fpg").c_str());
        // A cut at 1416 or 1486 leaves a whole record header without its pixels and must fail. A
        // cut from 1422 to 1485 falls in the second header, so the load succeeds with graph 1
        // alone.
        const bool in_pixels = (cut >= 1352 + 64 && cut < first_end) || cut >= first_end + 64;
        if (in_pixels) {
            EXPECT_EQ(lib, -1);
            EXPECT_EQ(grlib_get(probe), nullptr);
        } else {
            ASSERT_GE(lib, 0);
            EXPECT_EQ(bitmap_get(lib, 1) != nullptr, cut >= first_end);
            grlib_destroy(lib);
        }
    }
}

// The sizes include products that overflow: 100000 * 100000 is beyond 32 bits, and a row of 1 <<
// 29 pixels at 4 bytes is 2^31, one more than a signed int holds.
TEST_F(AssetFpg, ImplausibleRecordsAreRefusedWithOneLine) {
    struct Case {
        int w, h, points;
    } cases[] = {{100000, 100000, 0}, {-4, 2, 0}, {2, 2, -1}, {2, 2, 100000000},
                 {1 << 29, 1, 0}, {65536, 1, 0}, {1, 65536, 0}};   // one row (or column) past the side cap
    for (const Case &c : cases) {
        ByteBuilder b;
        b.signature("f32");
        // The 900 bytes behind the header are more than the 16 that a 2 x 2 graph needs, so the
        // cases with a bad point count are not refused merely for missing pixels.
        b.u32(1).u32(0).name("x").fill(12).u32((uint32_t)c.w).u32((uint32_t)c.h).u32((uint32_t)c.points).fill(900);
        ASSERT_TRUE(write_file(path("bad.fpg"), b.b));
        AssetLog log;
        EXPECT_EQ(gr_load_fpg(path("bad.fpg").c_str()), -1);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.contains(path("bad.fpg")));
    }
}

TEST_F(AssetFpg, SaveRefusesMixedDepthsEmptyAndMissingLibraries) {
    const int mixed = grlib_new();
    grlib_add_map(mixed, pattern_graph(1, 2, 2, 8));
    grlib_add_map(mixed, pattern_graph(2, 2, 2, 16));
    EXPECT_EQ(gr_save_fpg(mixed, path("m.fpg").c_str()), 0);
    // A refused save must not leave a file behind, not even an empty one.
    EXPECT_FALSE(exists(path("m.fpg")));
    EXPECT_EQ(gr_save_fpg(grlib_new(), path("e.fpg").c_str()), 0);
    EXPECT_FALSE(exists(path("e.fpg")));
    EXPECT_EQ(gr_save_fpg(12345, path("x.fpg").c_str()), 0);
}

TEST_F(AssetFpg, FirstEightBitLibraryBecomesTheSystemPalette) {
    // The check needs a state without a system palette, so nothing loaded by an earlier test may
    // remain.
    ASSERT_EQ(gr_system_palette(), nullptr);
    ASSERT_TRUE(write_gzip(path("p.fpg"), header8().b));   // gzip input loads alike
    ASSERT_GE(gr_load_fpg(path("p.fpg").c_str()), 0);
    ASSERT_NE(gr_system_palette(), nullptr);
    // The header's palette bytes are all 10, and 10 * 4 = 40.
    EXPECT_EQ(gr_system_palette()->rgb[0], 40);
}

}  // namespace
