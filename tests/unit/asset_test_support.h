// Shared set-up of the asset format tests: a fresh graphics core, a scratch
// directory, byte-level file helpers, a little-endian record builder and a
// capture of the log.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx_test_support.h"

using Bytes = std::vector<uint8_t>;

// Appends little-endian fields and raw bytes.
struct ByteBuilder {
    // The record built so far. Each method appends to it and returns the builder, so calls chain
    // in file order, and tests take the bytes from here.
    Bytes b;
    // Keeps only the low 8 bits. The comma runs push_back, which returns nothing, and then yields
    // the builder.
    ByteBuilder &u8(unsigned v) { return b.push_back((uint8_t)v), *this; }
    // Low byte first: 0xf800 is appended as 00 f8.
    ByteBuilder &u16(unsigned v) { return u8(v & 0xff).u8(v >> 8 & 0xff); }
    ByteBuilder &u32(uint32_t v) { return u16(v & 0xffff).u16(v >> 16); }
    // The explicit length allows zero bytes inside the data, and nothing is reordered.
    ByteBuilder &raw(const void *p, size_t n) {
        b.insert(b.end(), (const uint8_t *)p, (const uint8_t *)p + n);
        return *this;
    }
    ByteBuilder &fill(size_t n, uint8_t v = 0) { return b.insert(b.end(), n, v), *this; }
    // An 8-byte asset signature with a version byte.
    ByteBuilder &signature(const char *letters, uint8_t version = 0) {
        // Exactly three letters are read, so with the five bytes after them the signature is 8
        // bytes long.
        return raw(letters, 3).u8(0x1a).u8(0x0d).u8(0x0a).u8(0).u8(version);
    }
    // A 32-byte name field.
    ByteBuilder &name(const std::string &n) {
        // Short names are padded with zeros and longer ones are cut at 32 bytes, in which case the
        // field has no terminating zero.
        Bytes field(32, 0);
        for (size_t i = 0; i < n.size() && i < 32; i++) field[i] = (uint8_t)n[i];
        return raw(field.data(), 32);
    }
};

// Collects every SDL log line while alive.
struct AssetLog {
    std::vector<std::string> lines;
    SDL_LogOutputFunction saved_fn = nullptr;
    void *saved_data = nullptr;
    AssetLog() {
        // The previous output must be fetched before it is replaced, or the destructor could not
        // restore it.
        SDL_LogGetOutputFunction(&saved_fn, &saved_data);
        // SDL takes a plain function pointer, so the lambda captures nothing and gets the object
        // as user data. SDL keeps that address, so the object must stay in place while alive.
        SDL_LogSetOutputFunction(
            [](void *self, int, SDL_LogPriority, const char *m) { static_cast<AssetLog *>(self)->lines.push_back(m); },
            this);
    }
    ~AssetLog() { SDL_LogSetOutputFunction(saved_fn, saved_data); }
    bool contains(const std::string &text) const {
        for (const std::string &l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

// Fixture that gives each test its own directory on top of the graphics core of GfxTest. Its
// static helpers do not depend on the fixture's state.
class AssetTest : public GfxTest {
protected:
    std::string dir_;

    // The base class goes first here and last in TearDown. mkdtemp writes the final name over the
    // X characters, so the template has to be a writable array.
    void SetUp() override {
        GfxTest::SetUp();
        char tmpl[] = "/tmp/orv_assets_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
        GfxTest::TearDown();
    }
    // Only joins the names. It creates nothing, so a name with a subdirectory that does not exist
    // makes opening fail.
    std::string path(const std::string &name) const { return dir_ + "/" + name; }

    static bool write_file(const std::string &p, const Bytes &bytes) {
        FILE *f = fopen(p.c_str(), "wb");
        if (!f) return false;
        // An empty vector skips fwrite and leaves an empty file, as the test with a cut at 0
        // needs.
        bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // fclose stands first so that the file is closed even after a failed write. Its result
        // counts because buffered bytes may be written only then.
        return fclose(f) == 0 && ok;
    }
    // Returns the raw bytes, still compressed for a gzip file. A file that cannot be opened gives
    // the same empty result as an empty one.
    static Bytes read_file(const std::string &p) {
        Bytes out;
        FILE *f = fopen(p.c_str(), "rb");
        if (!f) return out;
        int c;
        while ((c = fgetc(f)) != EOF) out.push_back((uint8_t)c);
        fclose(f);
        return out;
    }
    // The file's contents after gzip decompression (plain files as they are).
    static Bytes read_unzipped(const std::string &p) {
        Bytes out;
        gzFile gz = gzopen(p.c_str(), "rb");
        if (!gz) return out;
        uint8_t block[4096];
        int n;
        while ((n = gzread(gz, block, sizeof block)) > 0) out.insert(out.end(), block, block + n);
        gzclose(gz);
        return out;
    }
    static bool write_gzip(const std::string &p, const Bytes &bytes) {
        gzFile gz = gzopen(p.c_str(), "wb");
        if (!gz) return false;
        bool ok = gzwrite(gz, bytes.data(), (unsigned)bytes.size()) == (int)bytes.size();
        // Compressed data is finished and flushed in gzclose, so its result matters as much as
        // that of the write.
        return gzclose(gz) == Z_OK && ok;
    }
    static bool exists(const std::string &p) { return access(p.c_str(), F_OK) == 0; }

    // A graph with a recognisable pixel pattern for its depth.
    static Graph *pattern_graph(int code, int w, int h, int depth) {
        // The caller owns the graph. The check is an EXPECT because ASSERT works only in functions
        // that return void.
        Graph *g = bitmap_new(code, w, h, depth);
        EXPECT_NE(g, nullptr);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) set_pixel(g, x, y, pattern(x, y, depth));
        return g;
    }
    static uint32_t pattern(int x, int y, int depth) {
        // Starts at 1 for pixel (0, 0) and grows by 7 per column and 13 per row: (2, 1) gives 28.
        // The odd factor used for 16 and 32 bits spreads this over all channels.
        const uint32_t v = (uint32_t)(x * 7 + y * 13 + 1);
        switch (depth) {
        case 1: return (x + y) % 3 == 0;
        case 8: return v & 0xff;
        case 16: return (v * 2654435761u) & 0xffff;
        default: return v * 2654435761u;
        }
    }
    static void set_pixel(Graph *g, int x, int y, uint32_t v) {
        // Rows are found by pitch, which counts bytes and may exceed the width of the pixels. The
        // write goes straight to memory and leaves the graph's flags as they were.
        uint8_t *row = (uint8_t *)g->data + (size_t)y * g->pitch;
        switch (g->format->depth) {
        case 1:
            // The leftmost pixel is the highest bit: x = 9 is byte 1 with mask 0x40. Neighbouring
            // bits are kept.
            if (v) row[x / 8] |= (uint8_t)(0x80 >> (x % 8));
            else row[x / 8] &= (uint8_t)~(0x80 >> (x % 8));
            break;
        case 8: row[x] = (uint8_t)v; break;
        case 16: ((uint16_t *)row)[x] = (uint16_t)v; break;
        default: ((uint32_t *)row)[x] = v;
        }
    }
    static uint32_t get_pixel(const Graph *g, int x, int y) {
        const uint8_t *row = (const uint8_t *)g->data + (size_t)y * g->pitch;
        switch (g->format->depth) {
        // Mirrors set_pixel: x = 9 shifts byte 1 right by 6.
        case 1: return row[x / 8] >> (7 - x % 8) & 1;
        case 8: return row[x];
        case 16: return ((const uint16_t *)row)[x];
        default: return ((const uint32_t *)row)[x];
        }
    }
    // Compares size, depth and raw pixel values, but not palettes. A failed ASSERT leaves only
    // this helper, so the calling test goes on.
    static void expect_same_pixels(const Graph *a, const Graph *b) {
        ASSERT_EQ(a->width, b->width);
        ASSERT_EQ(a->height, b->height);
        ASSERT_EQ(a->format->depth, b->format->depth);
        for (uint32_t y = 0; y < a->height; y++)
            for (uint32_t x = 0; x < a->width; x++)
                ASSERT_EQ(get_pixel(a, (int)x, (int)y), get_pixel(b, (int)x, (int)y)) << x << "," << y;
    }
    // A palette whose components are not multiples of 4 (index i: i, 255 - i, i ^ 0x55).
    static Palette *odd_palette() {
        // Component c of index i is at 3 * i + c, the formula the tests use. Index 9 is (9, 246,
        // 92), which loses its low bits to become (8, 244, 92) in a PAL file.
        uint8_t rgb[768];
        for (int i = 0; i < 256; i++) {
            rgb[3 * i] = (uint8_t)i;
            rgb[3 * i + 1] = (uint8_t)(255 - i);
            rgb[3 * i + 2] = (uint8_t)(i ^ 0x55);
        }
        return pal_new_rgb(rgb);
    }
};
