// Text measuring, drawing into graphs and text into new graphs.
#include <cstdint>
#include <cstring>

#include "font_test_support.h"
#include "graphics/colour.h"

// Checks text measurements against the pixels that drawing really produces. Most tests use a small
// bitmap font whose glyph sizes, offsets and advances are chosen by hand, so widths, heights and
// pixel positions can be worked out exactly. Font 0 is a TrueType font, for which the tests
// compare measurements or count pixels rather than expect fixed sizes. Graphs are cleared before
// drawing so that a nonzero pixel proves ink, and text and drawing colours are global state that a
// draw must leave intact.
class TextMeasure : public FontFixture {
protected:
    int font = -1;
    void SetUp() override {
        FontFixture::SetUp();
        // A 1-bit font: 'A' 4 x 6 at yoffset 2, 'b' 3 x 8 at yoffset 0, '.' 1 x 1 at 7.
        font = gr_font_new(CHARSET_CP850, 1, FONT_BITMAP);
        set_glyph(font, 'A', 4, 6, 0, 2, 5);
        set_glyph(font, 'b', 3, 8, 1, 0, 4);
        set_glyph(font, '.', 1, 1, 0, 7, 2);
        // The space gets an advance and an offset but no graph, so it takes up width and affects
        // the margin without adding height.
        gr_font_get(font)->glyph[' '].xadvance = 3;
        gr_font_get(font)->glyph[' '].yoffset = 1;
    }
};

TEST_F(TextMeasure, BitmapWidthsAndHeights) {
    EXPECT_EQ(gr_text_width(font, "Ab. A"), 5 + 4 + 2 + 3 + 5);
    EXPECT_EQ(gr_text_widthn(font, "Ab. A", 2), 9);
    // A count beyond the end of the string stops at its end.
    EXPECT_EQ(gr_text_widthn(font, "A", 9), 5);
    // A reaches down to 2 + 6 = 8 and the dot to 7 + 1 = 8. The smaller yoffset, 2, is the top
    // margin, which leaves 8 - 2 = 6 for the height without it.
    EXPECT_EQ(gr_text_height_no_margin(font, "A."), 8);
    EXPECT_EQ(gr_text_margintop(font, "A."), 2);
    EXPECT_EQ(gr_text_height(font, "A."), 6);
    EXPECT_EQ(gr_text_margintop(font, "A "), 1) << "glyphs without graph count for the margin";
    EXPECT_EQ(gr_text_baseline_y(font, "A"), 0);
    // Empty and null strings both measure as 0.
    for (const char *s : {"", (const char *)nullptr}) {
        EXPECT_EQ(gr_text_width(font, s), 0);
        EXPECT_EQ(gr_text_height(font, s), 0);
    }
    EXPECT_EQ(gr_text_width(77, "A"), 0) << "no such font";
}

// Two W advances of INT32_MAX - 3 exceed the int range, so the sum has to stop at INT32_MAX; m
// does the same at the negative end. For the height of "Wm" even the difference between bottom and
// top is too large for an int.
TEST_F(TextMeasure, ExtremeFontValuesSaturateInsteadOfOverflowing) {
    const int huge = gr_font_new(CHARSET_CP850, 1, FONT_BITMAP);
    set_glyph(huge, 'W', 1, 4, INT32_MAX - 1, INT32_MAX - 2, INT32_MAX - 3);
    set_glyph(huge, 'm', 1, 4, INT32_MIN + 1, INT32_MIN + 2, INT32_MIN + 3);
    EXPECT_EQ(gr_text_width(huge, "WW"), INT32_MAX);
    EXPECT_EQ(gr_text_width(huge, "mm"), INT32_MIN);
    EXPECT_EQ(gr_text_height_no_margin(huge, "W"), INT32_MAX);
    EXPECT_EQ(gr_text_height(huge, "Wm"), INT32_MAX);
    Graph *g = bitmap_new(0, 8, 8, 32);
    // Clears pitch * height bytes, since a row may be longer than its visible pixels.
    memset(g->data, 0, (size_t)g->pitch * g->height);
    // Pens and glyph corners far off either side: nothing lands on the graph.
    EXPECT_EQ(gr_text_put(g, nullptr, huge, INT32_MAX, INT32_MAX, "WWW"), 1);
    EXPECT_EQ(gr_text_put(g, nullptr, huge, INT32_MIN, INT32_MIN, "mmm"), 1);
    for (uint32_t y = 0; y < g->height; y++)
        for (uint32_t x = 0; x < g->width; x++) EXPECT_EQ(pixel<uint32_t>(g, (int)x, (int)y), 0u) << x << "," << y;
    bitmap_destroy(g);
}

// Strings are in CP850 whatever the font's charset, so byte 130 has to be converted before the
// glyph is looked up, both for measuring and for drawing.
TEST_F(TextMeasure, IsoFontsMapCp850Characters) {
    int iso = gr_font_new(CHARSET_ISO8859, 1, FONT_BITMAP);
    set_glyph(iso, 233, 2, 2, 0, 0, 7);   // e acute in ISO-8859-1
    EXPECT_EQ(gr_text_width(iso, "\x82"), 7) << "CP850 130 is glyph 233";
    Graph *g = bitmap_new(0, 8, 4, 32);
    memset(g->data, 0, (size_t)g->pitch * g->height);
    EXPECT_EQ(gr_text_put(g, nullptr, iso, 1, 0, "\x82"), 1);
    EXPECT_EQ(pixel<uint32_t>(g, 1, 0), 0xFFFFFFFFu);
    bitmap_destroy(g);
}

TEST_F(TextMeasure, TrueTypeHeightsFollowTheBaseline) {
    // The expectations are relations instead of pixel counts, because exact sizes depend on the
    // TrueType font and its rasteriser. The g reaches below the baseline, the a does not.
    int a = gr_text_height(0, "a"), ag = gr_text_height(0, "ag");
    EXPECT_GT(a, 5);
    EXPECT_GT(ag, a) << "a descender adds depth below the baseline";
    EXPECT_EQ(gr_text_baseline_y(0, "a"), 0);
    EXPECT_GT(gr_text_baseline_y(0, "g"), 0);
    EXPECT_EQ(gr_text_margintop(0, "ag"), 0);
    EXPECT_EQ(gr_text_height_no_margin(0, "ag"), ag);
    EXPECT_GT(gr_text_width(0, "WWW"), gr_text_width(0, "iii"));
}

TEST_F(TextMeasure, PutDrawsOneBitGlyphsInTheTextColour) {
    Graph *g = bitmap_new(0, 16, 10, 32);
    memset(g->data, 0, (size_t)g->pitch * g->height);
    // One-bit glyphs are drawn with the global drawing colour, so the text colour has to replace
    // it for the duration of the call. The values saved here show that it is put back.
    uint8_t saved8 = pixel_color8;
    uint32_t saved32 = pixel_color32;
    EXPECT_EQ(gr_text_put(g, nullptr, font, 2, 1, "Ab"), 1);
    // The pen is at (2, 1) and A has yoffset 2, so its first row is 3.
    EXPECT_EQ(pixel<uint32_t>(g, 2, 3), 0xFFFFFFFFu) << "white before any colour is set";
    EXPECT_EQ(pixel<uint32_t>(g, 2, 2), 0u) << "A starts 2 rows down";
    EXPECT_EQ(pixel<uint32_t>(g, 2 + 5 + 1, 1), 0xFFFFFFFFu) << "b after A's advance plus its offset";
    EXPECT_EQ(pixel_color8, saved8);
    EXPECT_EQ(pixel_color32, saved32) << "the drawing colour is restored";
    memset(g->data, 0, (size_t)g->pitch * g->height);
    uint32_t red = gr_rgb(255, 0, 0);
    gr_text_setcolor(red);
    EXPECT_EQ(gr_text_getcolor(), red);
    gr_text_put(g, nullptr, font, 0, 0, "A");
    EXPECT_EQ(pixel<uint32_t>(g, 0, 2), red);
    // Colour 0 must reach both the 8-bit and the 32-bit form of the text colour.
    gr_text_setcolor(0);
    EXPECT_EQ(fntcolor8, 0u);
    EXPECT_EQ(fntcolor32, 0u);
    // An empty string and an unknown font both return -1 and draw nothing.
    EXPECT_EQ(gr_text_put(g, nullptr, font, 0, 0, ""), -1);
    EXPECT_EQ(gr_text_put(g, nullptr, 99, 0, 0, "A"), -1);
    bitmap_destroy(g);
}

TEST_F(TextMeasure, TrueTypeDrawsCoverageInTheTextColour) {
    Graph *g = bitmap_new(0, 40, 30, 32);
    memset(g->data, 0, (size_t)g->pitch * g->height);
    EXPECT_EQ(gr_text_put(g, nullptr, 0, 0, 0, "H"), 1);
    // Starts below the graph's last row, so the first opaque pixel found replaces it.
    int opaque = 0, top = 99;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++)
            if ((pixel<uint32_t>(g, x, y) & 0xF0F0F0F0u) == 0xF0F0F0F0u) {   // (nearly) opaque white
                opaque++;
                top = std::min(top, y);
            }
    EXPECT_GT(opaque, 20);
    EXPECT_EQ(top, 0) << "the tallest glyph's top is at the pen's y";
    // A second draw in another colour is not served from the white copy.
    memset(g->data, 0, (size_t)g->pitch * g->height);
    gr_text_setcolor(gr_rgb(0, 0, 255));
    gr_text_put(g, nullptr, 0, 0, 0, "H");
    int blue = 0, other = 0;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++) {
            uint32_t p = pixel<uint32_t>(g, x, y);
            // The mask keeps the high four bits of each channel, which tolerates small rounding
            // differences. A pixel counts here if alpha and blue are near full and red and green
            // near zero; another pixel with some red or green would be a trace of the white glyph.
            if ((p & 0xF0F0F0F0u) == 0xF00000F0u) blue++;
            else if (p & 0x00FFFF00u) other++;
        }
    // The same glyph has the same coverage in either colour, so the counts must agree.
    EXPECT_EQ(blue, opaque);
    EXPECT_EQ(other, 0);
    bitmap_destroy(g);
}

TEST_F(TextMeasure, TextBitmapIsInkedFromRowZeroWithAlignedCentre) {
    struct Case { int align, cx, cy; };
    int w = gr_text_width(font, "Ab"), h = gr_text_height(font, "Ab");
    ASSERT_EQ(w, 9);
    ASSERT_EQ(h, 8);
    // With w = 9 and h = 8, alignment 4 gives the centre (4, 4) and 8 gives the last pixel (8, 7).
    // The unlisted value 42 is treated like 8.
    for (Case c : {Case{0, 0, 0}, Case{4, w / 2, h / 2}, Case{8, w - 1, h - 1}, Case{2, w - 1, 0},
                   Case{6, 0, h - 1}, Case{42, w - 1, h - 1}}) {
        Graph *g = gr_text_bitmap(font, "Ab", c.align);
        ASSERT_NE(g, nullptr);
        EXPECT_GE(g->code, 1000);
        EXPECT_EQ(bitmap_get(0, g->code), g) << "registered in the system library";
        EXPECT_EQ(g->width, (uint32_t)w);
        EXPECT_EQ(g->height, (uint32_t)h);
        EXPECT_EQ(g->cpoints[0].x, c.cx) << c.align;
        EXPECT_EQ(g->cpoints[0].y, c.cy) << c.align;
        // b starts at A's advance 5 plus its own offset 1, so column 6 is its left edge.
        EXPECT_NE(pixel<uint32_t>(g, 6, 0), 0u) << "b's top row";
        // The graph stays registered until it is unloaded, so each pass removes its own.
        grlib_unload_map(0, g->code);
    }
    EXPECT_EQ(gr_text_bitmap(font, "", 0), nullptr);
    // The space has width 3, but without height there is no graph to make.
    EXPECT_EQ(gr_text_bitmap(font, " ", 0), nullptr) << "no height";
}
