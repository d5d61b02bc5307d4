// The font and glyph functions of mod_map and the text functions of mod_text,
// called with parameter words as a program calls them.
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "font_test_support.h"
#include "core/dcb.h"
#include "modules/mod_map/map_fonts.h"
#include "modules/mod_text/mod_text.h"

using MapFonts = FontFixture;

// Exercises fonts, glyphs and screen texts by calling the script functions with parameter words,
// then looking directly at the font and text tables they change. Font 0 is the TrueType system
// font and behaves differently from the bitmap fonts made here: it cannot be unloaded and its
// glyphs cannot be replaced. Glyph metrics pass in and out of graphs as control points, with point
// 1 as the offset and point 2 as the advance. In this first test, unloading font 0 returns 0 just
// as a real unload does, so only the lookup afterwards shows that it stayed.
TEST_F(MapFonts, NewUnloadAndTheSystemFontStays) {
    int a = call(modmap_fnt_new, {8});
    ASSERT_GT(a, 0);
    EXPECT_EQ(gr_font_get(a)->charset, CHARSET_CP850);
    int b = call(modmap_fnt_new_charset, {CHARSET_ISO8859, 1});
    EXPECT_EQ(gr_font_get(b)->charset, CHARSET_ISO8859);
    EXPECT_EQ(gr_font_get(b)->bpp, 1);
    EXPECT_EQ(call(modmap_fnt_unload, {0}), 0);
    EXPECT_NE(gr_font_get(0), nullptr) << "FNT_UNLOAD(0) keeps the system font";
    EXPECT_EQ(call(modmap_fnt_unload, {b}), 0);
    EXPECT_EQ(gr_font_get(b), nullptr);
    EXPECT_EQ(call(modmap_fnt_new_from_bitmap, {0, 12345, 1, 8, 8, 32, 47, 0}), -1) << "missing graph";
    EXPECT_EQ(call(modmap_fnt_load, {str("/nonexistent/x.fnt")}), -1);
}

TEST_F(MapFonts, TrueTypeSizeAndNames) {
    EXPECT_EQ(call(modmap_ttf_set_size, {0, 20}), 0);
    EXPECT_EQ(call(modmap_ttf_set_size, {0, 24}), 0);
    EXPECT_EQ(gr_font_get(0)->ttf_size, 24);
    EXPECT_EQ(call(modmap_ttf_set_size, {77, 24}), -1);
    EXPECT_EQ(take(call(modmap_ttf_get_family, {0})), "DejaVu Sans");
    EXPECT_EQ(take(call(modmap_ttf_get_style, {0})), "Book");
    // A bitmap font has no family name, and the result is an empty string, not an error.
    int bitmap = call(modmap_fnt_new, {8});
    EXPECT_EQ(take(call(modmap_ttf_get_family, {bitmap})), "");
}

TEST_F(MapFonts, GlyphGetCopiesWithOffsetAndAdvancePoints) {
    int f = call(modmap_fnt_new_charset, {CHARSET_ISO8859, 8});
    // ISO fonts map the character through iso88591_to_cp850 (233 -> 130).
    set_glyph(f, 130, 3, 4, 1, 2, 5, 9);
    // Set by hand so that the vertical advance has a known value, which must come back as the y of
    // point 2.
    gr_font_get(f)->glyph[130].yadvance = 6;
    int code = call(modmap_glyph_get, {f, 233});
    ASSERT_GE(code, 1000);
    Graph *g = bitmap_get(0, code);
    ASSERT_NE(g, nullptr);
    // Point 0 is the origin, point 1 the offset (1, 2) and point 2 the advance (5, 6).
    ASSERT_EQ(g->cpoint_count, 3u);
    EXPECT_EQ(g->cpoints[0].x, 0);
    EXPECT_EQ(g->cpoints[1].x, 1);
    EXPECT_EQ(g->cpoints[1].y, 2);
    EXPECT_EQ(g->cpoints[2].x, 5);
    EXPECT_EQ(g->cpoints[2].y, 6);
    // The program gets a graph of its own, so changing or unloading it leaves the font's glyph
    // alone.
    EXPECT_NE(g, gr_font_get(f)->glyph[130].bitmap);
    EXPECT_EQ(call(modmap_glyph_get, {f, 'Q'}), -1) << "glyph without graph";
    EXPECT_EQ(call(modmap_glyph_get, {99, 'Q'}), -1);
    int t = call(modmap_glyph_get, {0, 'A'});
    ASSERT_GE(t, 1000) << "TrueType glyphs are drawn into a graph";
    EXPECT_EQ(bitmap_get(0, t)->format->depth, 32);
}

TEST_F(MapFonts, GlyphSetReplacesTheGlyphAndDerivesAdvances) {
    int f = call(modmap_fnt_new, {32});
    Graph *src = bitmap_new_syslib(10, 20, 32);
    memset(src->data, 0, (size_t)src->pitch * src->height);
    EXPECT_EQ(call(modmap_glyph_set, {f, 65, 0, src->code}), 0);
    // A reference into the font's table: it shows the effect of the second GLYPH_SET below without
    // a new lookup, but must not be used once the font is destroyed.
    const FontGlyph &gl = gr_font_get(f)->glyph[65];
    ASSERT_NE(gl.bitmap, nullptr);
    // With no control points the advances come from the size, a fifth larger each way: 10 gives 12
    // and 20 gives 24.
    EXPECT_EQ(gl.xadvance, 12);
    EXPECT_EQ(gl.yadvance, 24);
    EXPECT_EQ(bitmap_get(0, gl.bitmap->code), gl.bitmap) << "the copy is in the system library";
    int first = gl.bitmap->code;
    // The graph had no points, so these become points 0, 1 and 2. Point 1 supplies the offset (1,
    // -3), and the x of point 2 replaces the derived advance of 12 with 11.
    bitmap_add_cpoint(src, 5, 5);
    bitmap_add_cpoint(src, 1, -3);
    bitmap_add_cpoint(src, 11, 0);
    call(modmap_glyph_set, {f, 65, 0, src->code});
    EXPECT_EQ(bitmap_get(0, first), nullptr) << "the previous copy left the library";
    EXPECT_EQ(gl.xoffset, 1);
    EXPECT_EQ(gl.yoffset, -3);
    EXPECT_EQ(gl.xadvance, 11);
    // Saved before the font goes, because gl cannot be read after gr_font_destroy.
    int second = gl.bitmap->code;
    gr_font_destroy(f);
    EXPECT_EQ(bitmap_get(0, second), nullptr) << "destroying the font removes its registered glyphs";
    EXPECT_EQ(call(modmap_glyph_set, {0, 65, 0, src->code}), 0) << "TrueType fonts are left alone";
    // The source graph is 32-bit, so a glyph still 8 bits deep proves that it was not replaced,
    // although the call returned 0.
    EXPECT_EQ(gr_font_get(0)->glyph[65].bitmap->format->depth, 8);
}

TEST_F(MapFonts, WriteVarChoosesTheKindFromTheType) {
    uint8_t *data = (uint8_t *)vm_calloc(1, 64);
    TypeDesc *types = (TypeDesc *)vm_calloc(1, sizeof(TypeDesc));
    // Kind 0 marks a type that cannot be shown as text. An array is accepted for char elements but
    // refused for int, so the second position of the descriptor matters as well as the first.
    struct Case { uint8_t base0, base1; int kind; };
    for (Case c : {Case{TYPE_INT, 0, TEXT_INT}, Case{TYPE_FLOAT, 0, TEXT_FLOAT}, Case{TYPE_POINTER, 0, TEXT_POINTER},
                   Case{TYPE_ARRAY, TYPE_CHAR, TEXT_CHARARRAY}, Case{TYPE_SBYTE, 0, TEXT_SBYTE},
                   Case{TYPE_ARRAY, TYPE_INT, 0}, Case{TYPE_STRUCT, 0, 0}}) {
        memset(types, 0, sizeof(TypeDesc));
        types->base[0] = c.base0;
        types->base[1] = c.base1;
        types->count[0] = c.base0 == TYPE_ARRAY ? 4 : 0;
        if (c.base0 == TYPE_STRUCT) types->count[0] = 1;
        int id = call(modtext_write_var, {0, 1, 2, 0, (int)vm_addr(data), (int)vm_addr(types), 1});
        if (!c.kind) {
            EXPECT_EQ(id, -1) << (int)c.base0;
            continue;
        }
        ASSERT_GT(id, 0) << (int)c.base0;
        EXPECT_EQ(texts[id].kind, c.kind);
        // The text holds the variable's address, not a copy of its value.
        EXPECT_EQ(texts[id].var, vm_addr(data));
        // This form takes no z, so the text gets the default of -256; WRITE_VAR2 below takes one.
        EXPECT_EQ(texts[id].z, -256);
    }
    // The descriptor address is 0, so there is no type to choose a kind from.
    int z = call(modtext_write_var2, {0, 1, 2, 9, 0, (int)vm_addr(data), 0, 0});
    EXPECT_EQ(z, -1) << "no descriptor";
    vm_free(types);
    vm_free(data);
}

TEST_F(MapFonts, WriteMeasureAndWriteInMap) {
    int id = call(modtext_write2, {0, 10, 20, 3, 4, str("Hi")});
    ASSERT_GT(id, 0);
    EXPECT_STREQ(texts[id].text, "Hi");
    EXPECT_EQ(texts[id].z, 3);
    EXPECT_EQ(texts[id].alignment, 4);
    EXPECT_EQ(call(modtext_move_text, {id, 1, 2}), 1);
    EXPECT_EQ(texts[id].x, 1);
    EXPECT_EQ(call(modtext_text_width, {0, str("Hi")}), gr_text_width(0, "Hi"));
    EXPECT_GT(call(modtext_text_height, {0, str("Hi")}), 0);
    int code = call(modtext_write_in_map, {0, str("Hi"), 8});
    ASSERT_GE(code, 1000);
    Graph *g = bitmap_get(0, code);
    // Alignment 8 puts point 0 on the last column of the new graph, so its x is the width less
    // one.
    EXPECT_EQ(g->cpoints[0].x, (int)g->width - 1);
    // An empty text produces no graph, and the result is 0 instead of a code.
    EXPECT_EQ(call(modtext_write_in_map, {0, str(""), 0}), 0);
    EXPECT_EQ(call(modtext_set_text_color, {0x00FF00}), 1);
    EXPECT_EQ(call(modtext_get_text_color, {}), 0x00FF00);
    // Id 0 is not a single text: it deletes all of them, as the count below confirms.
    EXPECT_EQ(call(modtext_delete_text, {0}), 1);
    EXPECT_EQ(text_count, 0);
}
