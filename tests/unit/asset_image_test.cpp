// PCX, JPEG and WebP images: decoding, palettes, messages and damaged files.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <webp/encode.h>

#include "asset_test_support.h"
#include "assets/jpeg.h"
#include "assets/pcx.h"
#include "assets/webp.h"

namespace {

// Checks the PCX, JPEG and WebP readers on small images made in memory. PCX files are put together
// byte by byte, while the JPEG and WebP ones come from the libraries' own encoders; the bytes are
// written to a file and read back through the loader. The gr_load functions return a code of 1000
// or more for a graph found in library 0, and 0 on failure, while the gr_read functions return the
// graph itself or null. Failure tests cut or alter the bytes and mostly look at the captured log
// too.
class AssetPcx : public AssetTest {
protected:
    // A PCX header for an image of w x h pixels.
    static ByteBuilder header(int w, int h, int bpp = 8, int planes = 1, int bytes_per_line = -1) {
        ByteBuilder b;
        // The header stores the last column and row, not the size, so a width of 3 is written as
        // 2.
        b.u8(10).u8(5).u8(1).u8((unsigned)bpp).u16(0).u16(0).u16((unsigned)(w - 1)).u16((unsigned)(h - 1));
        // The twelve bytes so far are filled up to offset 65, where the plane count belongs; the
        // line length ends at 68 and the rest pads the header to 128.
        b.fill(65 - 12).u8((unsigned)planes).u16((unsigned)(bytes_per_line < 0 ? w : bytes_per_line));
        b.fill(128 - 68);
        return b;
    }
};

TEST_F(AssetPcx, RunsLiteralsPaletteAndPadding) {
    // 3 x 2, 4 bytes per line: the fourth byte of each line is dropped;
    // a run of 0 (0xC0) writes nothing.
    ByteBuilder b = header(3, 2, 8, 1, 4);
    // A byte from 0xC0 up is a run whose low six bits give the length, and the next byte is the
    // value: 0xC2 5 writes two fives. The run of 0 still uses up its value byte, 99.
    b.u8(0xc0).u8(99).u8(0xc2).u8(5).u8(7).u8(8);   // line 0: 5 5 7 (8 dropped)
    b.u8(0xc4).u8(0);                               // line 1: 0 0 0 (0 dropped)
    // The value 12 marks the 768 palette bytes that follow the pixels.
    b.u8(12);
    for (int i = 0; i < 256; i++) b.u8((unsigned)i).u8(1).u8(2);
    ASSERT_TRUE(write_file(path("a.pcx"), b.b));
    Graph *g = gr_read_pcx(path("a.pcx").c_str());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->format->depth, 8);
    EXPECT_EQ(get_pixel(g, 0, 0), 5u);
    EXPECT_EQ(get_pixel(g, 2, 0), 7u);
    EXPECT_EQ(get_pixel(g, 1, 1), 0u);
    ASSERT_NE(g->format->palette, nullptr);
    EXPECT_EQ(g->format->palette->rgb[3 * 200], 200);   // 8-bit components, no scaling
    EXPECT_NE(gr_system_palette(), nullptr);
    EXPECT_EQ(g->info & GI_NOCOLORKEY, 0u);             // analysed: it has zero pixels
    bitmap_destroy(g);
}

TEST_F(AssetPcx, WithoutMarkerTheGraphHasNoPalette) {
    ByteBuilder b = header(2, 1);
    // Marker byte 11 in place of 12, with 768 bytes still behind it, so only the marker decides
    // that there is no palette.
    b.u8(1).u8(2).u8(11).fill(768);
    ASSERT_TRUE(write_file(path("n.pcx"), b.b));
    const int code = gr_load_pcx(path("n.pcx").c_str());
    ASSERT_GE(code, 1000);
    EXPECT_EQ(bitmap_get(0, code)->format->palette, nullptr);
}

TEST_F(AssetPcx, OtherKindsAndDamagedFilesFail) {
    ByteBuilder good = header(4, 4);
    good.u8(0xc4).u8(3).u8(0xc4).u8(3).u8(0xc4).u8(3).u8(0xc4).u8(3);
    // In order: three planes, 4 bits per pixel, lines of 2 bytes for 4 pixels, a huge size, pixel
    // data one byte short, and a file that ends inside the header.
    std::vector<Bytes> bad = {header(4, 4, 8, 3).b, header(4, 4, 4, 1).b, header(4, 4, 8, 1, 2).b,
                              header(30000, 30000).b, Bytes(good.b.begin(), good.b.end() - 1),
                              Bytes(good.b.begin(), good.b.begin() + 100)};
    // Files made of a header alone grow to 130 bytes so that some data follows it. The one that is
    // a byte short already has 135 and stays as it is, but the last entry would be filled up too,
    // so it is cut back to 100 afterwards.
    for (Bytes &bytes : bad) bytes.resize(std::max<size_t>(bytes.size(), 130), 0xc1);
    bad.back().resize(100);
    for (const Bytes &bytes : bad) {
        ASSERT_TRUE(write_file(path("bad.pcx"), bytes));
        AssetLog log;
        EXPECT_EQ(gr_load_pcx(path("bad.pcx").c_str()), 0);
        EXPECT_EQ(log.lines.size(), 1u);
    }
    ASSERT_TRUE(write_file(path("good.pcx"), good.b));
    // The complete version has no palette either, so that cannot be why the others fail.
    EXPECT_GE(gr_load_pcx(path("good.pcx").c_str()), 1000);
}

class AssetJpeg : public AssetTest {
protected:
    // A w x h baseline JPEG of one colour, high quality.
    static Bytes make_jpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        jpeg_compress_struct c;
        jpeg_error_mgr err;
        // The error handler has to be set before jpeg_create_compress, which may already report
        // through it.
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        unsigned char *out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&c, &out, &size);
        c.image_width = (JDIMENSION)w;
        c.image_height = (JDIMENSION)h;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        // The defaults depend on in_color_space, so that is set first; the quality then replaces a
        // default.
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 100, TRUE);
        jpeg_start_compress(&c, TRUE);
        Bytes row((size_t)w * 3);
        for (int x = 0; x < w; x++) row[3 * x] = r, row[3 * x + 1] = g, row[3 * x + 2] = b;
        // Each call writes the same row and advances next_scanline, which ends the loop.
        while (c.next_scanline < c.image_height) {
            JSAMPROW p = row.data();
            jpeg_write_scanlines(&c, &p, 1);
        }
        jpeg_finish_compress(&c);
        // The buffer is complete only after jpeg_finish_compress. It was allocated by the library
        // for the caller, so it is copied and then released with free.
        Bytes bytes(out, out + size);
        jpeg_destroy_compress(&c);
        free(out);
        return bytes;
    }
};

TEST_F(AssetJpeg, DecodesToOpaqueArgb) {
    ASSERT_TRUE(write_file(path("a.jpg"), make_jpeg(16, 8, 200, 100, 50)));
    const int code = gr_load_jpg(path("a.jpg").c_str());
    ASSERT_GE(code, 1000);
    const Graph *g = bitmap_get(0, code);
    EXPECT_EQ(g->format->depth, 32);
    EXPECT_EQ(g->width, 16u);
    const uint32_t p = get_pixel(g, 5, 5);
    EXPECT_EQ(p >> 24, 255u);
    // JPEG is lossy even at quality 100, so the colours may differ a little; alpha does not come
    // from the file and must be exact.
    EXPECT_NEAR((int)(p >> 16 & 0xff), 200, 3);
    EXPECT_NEAR((int)(p >> 8 & 0xff), 100, 3);
    EXPECT_NEAR((int)(p & 0xff), 50, 3);
    EXPECT_EQ(g->texture_stale, 1);
}

TEST_F(AssetJpeg, TruncatedOrInvalidFilesLoadNothing) {
    ASSERT_TRUE(write_file(path("a.jpg"), make_jpeg(64, 64, 1, 2, 3)));
    const Bytes good = read_file(path("a.jpg"));
    // Two bytes hold just the start marker, 100 bytes end early in the file, and half the file has
    // valid headers but too little image data. The last must not give a partly filled graph.
    for (size_t cut : {(size_t)2, (size_t)100, good.size() / 2}) {
        ASSERT_TRUE(write_file(path("cut.jpg"), Bytes(good.begin(), good.begin() + (long)cut)));
        EXPECT_EQ(gr_load_jpg(path("cut.jpg").c_str()), 0) << cut;
    }
    ASSERT_TRUE(write_file(path("text.jpg"), Bytes(50, 'x')));
    EXPECT_EQ(gr_load_jpg(path("text.jpg").c_str()), 0);
    AssetLog log;
    EXPECT_EQ(gr_read_jpg(path("none.jpg").c_str()), nullptr);
    EXPECT_TRUE(log.contains("Could not open '" + path("none.jpg") + "'"));
}

class AssetWebp : public AssetTest {};

TEST_F(AssetWebp, EmptyJpegAndWebpFilesAreNamedAsEmpty) {
    ASSERT_TRUE(write_file(path("empty"), {}));
    // Both readers have the same signature, so one loop checks that they word the message alike.
    for (Graph *(*read)(const char *) : {gr_read_jpg, gr_read_webp}) {
        AssetLog log;
        EXPECT_EQ(read(path("empty").c_str()), nullptr);
        EXPECT_TRUE(log.contains("Could not load '" + path("empty") + "': empty file"));
        EXPECT_FALSE(log.contains("expected to read"));
    }
}

TEST_F(AssetWebp, LosslessImageKeepsPixelsAndAlpha) {
    const uint8_t bgra[2 * 2 * 4] = {1, 2, 3, 0, 10, 20, 30, 255, 40, 50, 60, 128, 0, 0, 0, 255};
    uint8_t *out = nullptr;
    // The 8 is the stride in bytes: two pixels of four.
    const size_t size = WebPEncodeLosslessBGRA(bgra, 2, 2, 8, &out);
    ASSERT_GT(size, 0u);
    ASSERT_TRUE(write_file(path("a.webp"), Bytes(out, out + size)));
    WebPFree(out);
    const int code = gr_load_webp(path("a.webp").c_str());
    ASSERT_GE(code, 1000);
    const Graph *g = bitmap_get(0, code);
    EXPECT_EQ(g->format->depth, 32);
    // The bytes 10, 20, 30, 255 are blue, green, red and alpha, so as ARGB they read 0xff1e140a.
    EXPECT_EQ(get_pixel(g, 1, 0), 0xff1e140au);
    EXPECT_EQ(get_pixel(g, 0, 1), 0x803c3228u);
    // Only alpha is compared here, because the encoder may change the colour of fully transparent
    // pixels.
    EXPECT_EQ(get_pixel(g, 0, 0) >> 24, 0u);
}

TEST_F(AssetWebp, DamagedFilesLogAndLoadNothing) {
    const uint8_t bgra[4 * 4 * 4] = {0};
    uint8_t *out = nullptr;
    const size_t size = WebPEncodeBGRA(bgra, 4, 4, 16, 80, &out);
    ASSERT_GT(size, 0u);
    const Bytes good(out, out + size);
    WebPFree(out);
    // The lost 8 bytes may be noticed while reading the image info or while decoding, so either
    // message is accepted below.
    ASSERT_TRUE(write_file(path("cut.webp"), Bytes(good.begin(), good.end() - 8)));
    ASSERT_TRUE(write_file(path("junk.webp"), Bytes(40, 'w')));
    {
        AssetLog log;
        EXPECT_EQ(gr_load_webp(path("cut.webp").c_str()), 0);
        EXPECT_TRUE(log.contains("bitmap for '" + path("cut.webp") + "'") ||
                    log.contains("Error reading info from"));
    }
    AssetLog log;
    EXPECT_EQ(gr_load_webp(path("junk.webp").c_str()), 0);
    EXPECT_TRUE(log.contains("Error reading info from '" + path("junk.webp") + "'"));
}

}  // namespace
