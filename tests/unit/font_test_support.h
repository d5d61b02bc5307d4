// Shared set-up of the font and text tests: the graphics core, the string
// pool, FreeType with the system font as font 0, and an empty text table.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "assets/font.h"
#include "assets/text.h"
#include "map_test_support.h"

class FontFixture : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        gr_font_init();
        ASSERT_NE(gr_font_get(0), nullptr);
    }
    void TearDown() override {
        gr_text_reset();
        gr_font_shutdown();
        MapFixture::TearDown();
    }

    std::string temp_path(const char *name) {
        // One name per process: test cases run in parallel processes.
        return std::string(::testing::TempDir()) + "orv_font_" + std::to_string(getpid()) + "_" + name;
    }
    static void write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    static void write_text(const std::string &path, const char *text) {
        FILE *f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(text, f);
        fclose(f);
    }
    // A glyph graph of the given depth, every pixel `value`, with point (0, 0).
    static Graph *solid_glyph(int code, int w, int h, int depth, uint32_t value) {
        Graph *g = bitmap_new(code, w, h, depth);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                uint8_t *row = (uint8_t *)g->data + (size_t)y * g->pitch;
                if (depth == 1) {
                    if (x % 8 == 0) row[x / 8] = 0;
                    if (value) row[x / 8] |= (uint8_t)(0x80 >> (x % 8));
                } else if (depth == 8) row[x] = (uint8_t)value;
                else if (depth == 16) ((uint16_t *)row)[x] = (uint16_t)value;
                else ((uint32_t *)row)[x] = value;
            }
        bitmap_add_cpoint(g, 0, 0);
        return g;
    }
    // Sets glyph c of a font to a solid w x h graph with offsets and advance.
    static void set_glyph(int font, int c, int w, int h, int xo, int yo, int xadv, uint32_t value = 1) {
        Font *f = gr_font_get(font);
        font_glyph_release(f, c);
        FontGlyph &gl = f->glyph[c];
        gl.bitmap = solid_glyph(c, w, h, f->bpp, value);
        gl.xoffset = xo, gl.yoffset = yo, gl.xadvance = xadv, gl.yadvance = 0;
    }
};
