// Files that end inside a part the loader needs: the one error line says
// which part and where the file ends.
#include "asset_test_support.h"
#include "assets/fpg.h"
#include "assets/map.h"
#include "assets/pcx.h"
#include "assets/png.h"

namespace {

using AssetTruncated = AssetTest;

// A 128-byte PCX header for an 8-bit image of w x h pixels.
ByteBuilder pcx_header(int w, int h) {
    ByteBuilder b;
    b.u8(10).u8(5).u8(1).u8(8).u16(0).u16(0).u16((unsigned)(w - 1)).u16((unsigned)(h - 1));
    b.fill(65 - 12).u8(1).u16((unsigned)w).fill(128 - 68);
    return b;
}

TEST_F(AssetTruncated, TheMessageNamesThePartAndWhereTheFileEnds) {
    ByteBuilder map_header;
    map_header.signature("m16").fill(10);
    ByteBuilder fpg_palette;
    fpg_palette.signature("fpg").fill(100);
    // An 8-bit 3 x 2 graph whose last row lacks a byte.
    ByteBuilder fpg_graph;
    fpg_graph.signature("fpg").fill(768 + 576).u32(1).u32(0).name("g").fill(12).u32(3).u32(2).u32(0).fill(5, 1);
    ByteBuilder pcx_pixels = pcx_header(4, 4);
    pcx_pixels.u8(0xc4).u8(3);   // one line of four
    ByteBuilder png_signature;
    png_signature.raw("\x89PNG\r\n", 6);

    struct Case {
        const char *name;
        int (*load)(const char *);
        Bytes bytes;
        const char *why;
    } cases[] = {
        {"header.map", gr_load_map, map_header.b, "truncated header: needs 40 bytes at offset 8, the file has 10"},
        {"palette.fpg", gr_load_fpg, fpg_palette.b, "truncated palette: needs 768 bytes at offset 8, the file has 100"},
        {"graph.fpg", gr_load_fpg, fpg_graph.b, "truncated graph: needs 6 bytes at offset 1416, the file has 5"},
        {"header.pcx", gr_load_pcx, Bytes(100, 0), "truncated header: needs 128 bytes at offset 0, the file has 100"},
        {"pixels.pcx", gr_load_pcx, pcx_pixels.b, "truncated pixels from offset 128: the file ends at offset 130"},
        {"cut.png", gr_load_png, png_signature.b, "truncated file: needs 8 bytes at offset 0, the file has 6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_file(path(c.name), c.bytes));
        AssetLog log;
        EXPECT_LE(c.load(path(c.name).c_str()), 0);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(std::string("'") + path(c.name) + "': " + c.why + " (tried "), std::string::npos)
            << log.lines[0];
    }
}

}  // namespace
