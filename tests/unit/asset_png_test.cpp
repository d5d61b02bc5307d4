// PNG images: the depth each kind of image becomes, palettes and alpha,
// saving every depth, gzip input and damaged files.
#include <png.h>

#include <cstring>

#include "asset_test_support.h"
#include "assets/png.h"

namespace {

// Checks PNG reading and saving against libpng itself, so that an error shared by the loader and
// the saver cannot hide. write_png makes the input files with libpng, and decode_rgba and
// has_chunk inspect what gr_save_png wrote without going through gr_read_png. Tests of gr_read_png
// get the graph directly and destroy it, while gr_load_png returns a library code to look up, with
// 0 for failure. Some tests also check the system palette, which a palette image sets and grey or
// colour images leave alone.
class AssetPng : public AssetTest {
protected:
    // Writes a PNG with libpng from packed rows (bytes as libpng expects them).
    static void write_png(const std::string &p, int w, int h, int bit_depth, int colour, const Bytes &data,
                          int palette_entries = 0) {
        FILE *fp = fopen(p.c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, fp);
        png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, bit_depth, colour, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color entries[256];
        // Entry i is (i, i / 2, 7), so a test can work out the expected colour from the index.
        // Only the first palette_entries of them are written.
        for (int i = 0; i < 256; i++) entries[i] = {(png_byte)i, (png_byte)(i / 2), 7};
        if (palette_entries) png_set_PLTE(png, info, entries, palette_entries);
        png_write_info(png, info);
        // The row length comes from the data, so it holds for packed depths too: 9 pixels of 1 bit
        // arrive as 2 bytes.
        const size_t stride = data.size() / (size_t)h;
        for (int y = 0; y < h; y++) png_write_row(png, data.data() + (size_t)y * stride);
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        fclose(fp);
    }
    // Decodes a PNG with libpng's simplified API into RGBA bytes.
    static Bytes decode_rgba(const std::string &p, png_image *image) {
        // The simplified API needs a zeroed structure with its version set before the first call.
        memset(image, 0, sizeof *image);
        image->version = PNG_IMAGE_VERSION;
        Bytes out;
        if (!png_image_begin_read_from_file(image, p.c_str())) return out;
        // The format must be set between the two calls: it selects the conversion, and the buffer
        // size below is computed from it.
        image->format = PNG_FORMAT_RGBA;
        out.resize(PNG_IMAGE_SIZE(*image));
        // An empty result tells the caller that decoding failed.
        if (!png_image_finish_read(image, nullptr, out.data(), 0, nullptr)) out.clear();
        return out;
    }
    static bool has_chunk(const Bytes &file, const char *name) {
        // Chunks start after the 8-byte signature.
        for (size_t i = 8; i + 8 <= file.size();) {
            const uint32_t len = (uint32_t)file[i] << 24 | file[i + 1] << 16 | file[i + 2] << 8 | file[i + 3];
            if (memcmp(&file[i + 4], name, 4) == 0) return true;
            // A chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte
            // checksum. IHDR with its 13 data bytes at offset 8 therefore leads to the next chunk
            // at 33.
            i += 12 + len;
        }
        return false;
    }
};

TEST_F(AssetPng, FourBitPaletteImageWidensToOneIndexPerByte) {
    // width 5: indexes 0, 1, 15, 7, 9 packed two per byte, high nibble first
    write_png(path("p4.png"), 5, 1, 4, PNG_COLOR_TYPE_PALETTE, {0x01, 0xf7, 0x90}, 16);
    Graph *g = gr_read_png(path("p4.png").c_str());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->format->depth, 8);
    const uint32_t want[5] = {0, 1, 15, 7, 9};
    for (int x = 0; x < 5; x++) EXPECT_EQ(get_pixel(g, x, 0), want[x]);
    ASSERT_NE(g->format->palette, nullptr);
    // Green of entry 15 is 15 / 2 = 7.
    EXPECT_EQ(g->format->palette->rgb[3 * 15 + 1], 7);
    ASSERT_NE(gr_system_palette(), nullptr);   // the first palette image sets it
    EXPECT_EQ(gr_system_palette()->rgb[3 * 15], 15);
    EXPECT_EQ(g->modified, GRAPH_CHANGED);
    bitmap_destroy(g);
}

// Values are compared as 0xAARRGGBB: (40, 50, 60) with alpha 200 is 0xc828323c. The colour of a
// pixel with alpha 0 must survive, and RGB images get alpha 255. The samples 0x1299 and 0x56ff
// become 0x12 and 0x56, where rounding would give 0x13 and 0x57.
TEST_F(AssetPng, ColourImagesBecomeArgbKeepingAlpha) {
    write_png(path("rgba.png"), 2, 1, 8, PNG_COLOR_TYPE_RGBA, {10, 20, 30, 0, 40, 50, 60, 200});
    write_png(path("rgb.png"), 1, 1, 8, PNG_COLOR_TYPE_RGB, {1, 2, 3});
    // 16 bits per channel: reduced to the high bytes
    write_png(path("rgb16.png"), 1, 1, 16, PNG_COLOR_TYPE_RGB, {0x12, 0x99, 0x34, 0x01, 0x56, 0xff});
    struct Case {
        const char *file;
        int x;
        uint32_t argb;
    } cases[] = {{"rgba.png", 0, 0x000a141e}, {"rgba.png", 1, 0xc828323c}, {"rgb.png", 0, 0xff010203},
                 {"rgb16.png", 0, 0xff123456}};
    for (const Case &c : cases) {
        Graph *g = gr_read_png(path(c.file).c_str());
        ASSERT_NE(g, nullptr) << c.file;
        EXPECT_EQ(g->format->depth, 32);
        EXPECT_EQ(get_pixel(g, c.x, 0), c.argb) << c.file;
        bitmap_destroy(g);
    }
    EXPECT_EQ(gr_system_palette(), nullptr);
}

TEST_F(AssetPng, GreyImagesKeepTheirSamples) {
    write_png(path("g8.png"), 2, 1, 8, PNG_COLOR_TYPE_GRAY, {0, 200});
    // 0xa5 is 10100101 and the ninth pixel is the top bit of the second byte, so pixels 0, 1 and 8
    // read 1, 0 and 1.
    write_png(path("g1.png"), 9, 1, 1, PNG_COLOR_TYPE_GRAY, {0xa5, 0x80});
    write_png(path("ga.png"), 1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {90, 128});
    Graph *g8 = gr_read_png(path("g8.png").c_str());
    ASSERT_NE(g8, nullptr);
    EXPECT_EQ(g8->format->depth, 8);
    EXPECT_EQ(get_pixel(g8, 1, 0), 200u);
    // The palette made for grey images maps each sample to itself, here 200.
    EXPECT_EQ(g8->format->palette->rgb[3 * 200 + 2], 200);
    EXPECT_EQ(gr_system_palette(), nullptr);   // a grey palette is never the system one
    Graph *g1 = gr_read_png(path("g1.png").c_str());
    ASSERT_NE(g1, nullptr);
    EXPECT_EQ(g1->format->depth, 1);
    EXPECT_EQ(get_pixel(g1, 0, 0), 1u);
    EXPECT_EQ(get_pixel(g1, 1, 0), 0u);
    EXPECT_EQ(get_pixel(g1, 8, 0), 1u);
    Graph *ga = gr_read_png(path("ga.png").c_str());
    ASSERT_NE(ga, nullptr);
    // Grey with alpha becomes a 32-bit graph: 90 is 0x5a, repeated in the three channels, and 128
    // is 0x80 in the alpha byte.
    EXPECT_EQ(get_pixel(ga, 0, 0), 0x805a5a5au);
    bitmap_destroy(g8);
    bitmap_destroy(g1);
    bitmap_destroy(ga);
}

TEST_F(AssetPng, SavedGraphsReadBackInEveryDepth) {
    // Depth 16 is left out because PNG has no 5-6-5 pixels, so such a graph cannot come back in
    // its own depth. It has its own test below.
    for (int depth : {1, 8, 32}) {
        SCOPED_TRACE(depth);
        Graph *g = pattern_graph(0, 11, 3, depth);
        const std::string file = path("s.png");
        ASSERT_EQ(gr_save_png(g, file.c_str()), 1);
        EXPECT_EQ(read_file(file)[0], 0x89);   // plain, never gzip
        Graph *back = gr_read_png(file.c_str());
        ASSERT_NE(back, nullptr);
        expect_same_pixels(g, back);
        bitmap_destroy(g);
        bitmap_destroy(back);
    }
}

TEST_F(AssetPng, EightBitSaveMarksIndexZeroTransparentUnlessOpaque) {
    Graph *g = pattern_graph(0, 4, 4, 8);
    g->format->palette = odd_palette();
    // The pattern here holds values from 1 to 61 and no zero, so the tRNS chunk must depend on
    // this flag and not on a pixel that uses index 0.
    g->info &= ~GI_NOCOLORKEY;
    ASSERT_EQ(gr_save_png(g, path("t.png").c_str()), 1);
    png_image image;
    Bytes rgba = decode_rgba(path("t.png"), &image);
    ASSERT_FALSE(rgba.empty());
    EXPECT_TRUE(has_chunk(read_file(path("t.png")), "tRNS"));
    // pixel (0, 0) holds index 1: colour (1, 254, 0x54), opaque
    EXPECT_EQ(rgba[0], 1);
    EXPECT_EQ(rgba[1], 254);
    EXPECT_EQ(rgba[3], 255);
    g->info |= GI_NOCOLORKEY;
    ASSERT_EQ(gr_save_png(g, path("o.png").c_str()), 1);
    EXPECT_FALSE(has_chunk(read_file(path("o.png")), "tRNS"));
    bitmap_destroy(g);
}

// Channels are shifted up without filling the low bits: red 31 becomes 31 << 3 = 248, and in
// 0x07ff green 63 becomes 63 << 2 = 252 and blue 31 becomes 248. Only the zero pixel gets alpha 0.
TEST_F(AssetPng, SixteenBitSaveTurnsZeroTransparentAndExpandsChannels) {
    Graph *g = bitmap_new(0, 3, 1, 16);
    set_pixel(g, 0, 0, 0);
    set_pixel(g, 1, 0, 0xf800);
    set_pixel(g, 2, 0, 0x07ff);
    ASSERT_EQ(gr_save_png(g, path("16.png").c_str()), 1);
    png_image image;
    Bytes rgba = decode_rgba(path("16.png"), &image);
    ASSERT_EQ(rgba.size(), 12u);
    EXPECT_EQ(Bytes(rgba.begin(), rgba.begin() + 4), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Bytes(rgba.begin() + 4, rgba.begin() + 8), (Bytes{248, 0, 0, 255}));
    EXPECT_EQ(Bytes(rgba.begin() + 8, rgba.end()), (Bytes{0, 252, 248, 255}));
    bitmap_destroy(g);
}

TEST_F(AssetPng, GzipCompressedFileLoadsLikeThePlainOne) {
    write_png(path("plain.png"), 2, 1, 8, PNG_COLOR_TYPE_RGBA, {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(write_gzip(path("packed.png"), read_file(path("plain.png"))));
    const int a = gr_load_png(path("plain.png").c_str()), b = gr_load_png(path("packed.png").c_str());
    ASSERT_GE(a, 1000);
    ASSERT_GE(b, 1000);
    expect_same_pixels(bitmap_get(0, a), bitmap_get(0, b));
}

// A PNG whose IHDR claims the given size, followed by a few bytes.
Bytes png_claiming(uint32_t w, uint32_t h) {
    ByteBuilder b;
    b.raw("\x89PNG\r\n\x1a\n", 8);
    // The array starts with the chunk type because the checksum covers type and data but not the
    // length. That makes 4 + 13 = 17 bytes, ending in bit depth 8 and colour type 6, which is
    // RGBA.
    const uint8_t ihdr[17] = {'I', 'H', 'D', 'R', (uint8_t)(w >> 24), (uint8_t)(w >> 16), (uint8_t)(w >> 8), (uint8_t)w,
                              (uint8_t)(h >> 24), (uint8_t)(h >> 16), (uint8_t)(h >> 8), (uint8_t)h, 8, 6, 0, 0, 0};
    // A correct checksum makes the header valid, so the claimed size is what the loader has to
    // refuse.
    const uint32_t crc = (uint32_t)crc32(0, ihdr, sizeof ihdr);
    b.u8(0).u8(0).u8(0).u8(13).raw(ihdr, sizeof ihdr);
    b.u8(crc >> 24).u8(crc >> 16 & 0xff).u8(crc >> 8 & 0xff).u8(crc & 0xff);
    b.fill(1000);
    return b.b;
}

TEST_F(AssetPng, DamagedFilesLoadNothing) {
    write_png(path("ok.png"), 8, 8, 8, PNG_COLOR_TYPE_RGBA, Bytes(256, 77));
    const Bytes good = read_file(path("ok.png"));
    // The cuts leave nothing, a partial signature, a partial IHDR (it ends at 33) and a partial
    // header of the next chunk. The last one drops the 12-byte IEND and one byte before it.
    for (size_t cut : {(size_t)0, (size_t)7, (size_t)20, (size_t)40, good.size() - 13}) {
        ASSERT_TRUE(write_file(path("bad.png"), Bytes(good.begin(), good.begin() + (long)cut)));
        EXPECT_EQ(gr_load_png(path("bad.png").c_str()), 0) << cut;
    }
    // As RGBA this would need 40 GB.
    ASSERT_TRUE(write_file(path("huge.png"), png_claiming(100000, 100000)));
    // Created only now, so the messages of the cut files above are not counted.
    AssetLog log;
    EXPECT_EQ(gr_read_png(path("huge.png").c_str()), nullptr);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.contains("huge.png"));
    EXPECT_EQ(gr_save_png(nullptr, path("n.png").c_str()), 0);
    Graph *g = pattern_graph(0, 2, 2, 32);
    // The directory does not exist, so the file cannot be opened for writing.
    EXPECT_EQ(gr_save_png(g, path("no/such/dir.png").c_str()), 0);
    bitmap_destroy(g);
}

}  // namespace
