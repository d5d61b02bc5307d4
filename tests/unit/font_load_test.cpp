// Fonts: the font table, FNX/FNT files, BDF files, fonts cut from a graph
// and TrueType fonts (the embedded system font and a file when present).
#include <cstring>

#include "font_test_support.h"
#include <ft2build.h>
#include FT_FREETYPE_H

#include <SDL.h>

#include "core/bgload.h"
#include "files/file.h"
#include "modules/mod_map/map_fonts.h"

using FontTable = FontFixture;

// A new font takes the id just above the highest one in use, so font_count is both the next id and
// the size of the table. Freeing a font in the middle leaves a hole, and a full table stays full
// until its top is freed.
TEST_F(FontTable, IdsGrowFromTheTopAndHolesAreNotReused) {
    // Font 0 is the system font; fill ids 1..254.
    for (int i = 1; i < FONT_MAX_COUNT; i++) ASSERT_EQ(gr_font_new(CHARSET_CP850, 8, FONT_BITMAP), i);
    EXPECT_EQ(gr_font_new(CHARSET_CP850, 8, FONT_BITMAP), -1);
    gr_font_destroy(100);
    EXPECT_EQ(gr_font_get(100), nullptr);
    EXPECT_EQ(gr_font_new(CHARSET_CP850, 8, FONT_BITMAP), -1) << "a hole below the top is not reused";
    // Going downwards, each call removes the current top. Once 101 is gone, the empty place 100
    // goes as well, leaving ids 0 to 99.
    for (int i = 254; i >= 101; i--) gr_font_destroy(i);
    EXPECT_EQ(font_count, 100) << "destroying the top drops past the hole";
    EXPECT_EQ(gr_font_new(CHARSET_CP850, 8, FONT_BITMAP), 100);
    // Ids are free again at this point, so the refusal comes from the depth of 8 and not from a
    // full table.
    EXPECT_EQ(gr_font_new(CHARSET_CP850, 8, FONT_TRUETYPE), -1) << "TrueType needs 32 bits";
    EXPECT_EQ(gr_font_get(256), nullptr);
    EXPECT_EQ(gr_font_get(-1), nullptr);
}

// A pending font holds its id while staying invisible to gr_font_get, and gr_font_destroy leaves
// it alone. font_record still reaches it, which lets a loader fill it. After font_publish both
// lookups return the same record.
TEST_F(FontTable, LoadersKeepTheirFontHiddenUntilItIsComplete) {
    int id = font_new_pending(CHARSET_CP850, 8, FONT_BITMAP);
    ASSERT_GT(id, 0);
    EXPECT_EQ(gr_font_get(id), nullptr);
    EXPECT_NE(font_record(id), nullptr);
    gr_font_destroy(id);
    EXPECT_NE(font_record(id), nullptr) << "scripts cannot free a font being loaded";
    EXPECT_EQ(gr_font_new(CHARSET_CP850, 8, FONT_BITMAP), id + 1) << "its id stays taken";
    font_publish(id);
    EXPECT_EQ(gr_font_get(id), font_record(id));
}

TEST_F(FontTable, SystemFontIsTrueTypeAtSize20AndCannotBeSaved) {
    Font *f = gr_font_get(0);
    EXPECT_EQ(f->type, FONT_TRUETYPE);
    EXPECT_EQ(f->ttf_size, 20);
    EXPECT_EQ(f->charset, CHARSET_CP850);
    ASSERT_NE(f->glyph['A'].bitmap, nullptr);
    EXPECT_EQ(f->glyph['A'].bitmap->format->depth, 8);
    EXPECT_GT(f->glyph['A'].xadvance, 5);
    // A space has no ink, so it gets no bitmap, and code that uses glyphs must allow for null.
    EXPECT_EQ(f->glyph[' '].bitmap, nullptr);
    // gr_font_save returns 1 on success, so 0 is the refusal.
    EXPECT_EQ(gr_font_save(0, temp_path("sys.fnx").c_str()), 0);
    // Reloading keeps the table's size.
    int other = gr_font_new(CHARSET_CP850, 8, FONT_BITMAP);
    // Font 0 is loaded again while a higher id exists. font_count must stay one above that id, or
    // the other font would drop out of the table.
    EXPECT_EQ(gr_font_systemfont(), 1);
    EXPECT_EQ(font_count, other + 1);
    EXPECT_NE(gr_font_get(0), nullptr);
}

TEST_F(FontTable, TrueTypeSizeRerendersAndBadDataFails) {
    EXPECT_EQ(gr_font_ttf_set_size(0, 20), 0);
    // The height is copied as a number because the next size change renders the glyphs again, so a
    // kept bitmap pointer could not be relied on.
    int small = gr_font_get(0)->glyph['M'].bitmap->height;
    EXPECT_EQ(gr_font_ttf_set_size(0, 40), 0);
    EXPECT_EQ(gr_font_get(0)->ttf_size, 40);
    // The cast keeps the comparison signed, as bitmap heights are unsigned.
    EXPECT_GT((int)gr_font_get(0)->glyph['M'].bitmap->height, small + 8);
    int bitmap = gr_font_new(CHARSET_CP850, 8, FONT_BITMAP);
    EXPECT_EQ(gr_font_ttf_set_size(bitmap, 20), -1);
    const uint8_t junk[64] = {1, 2, 3};
    int before = font_count;
    // The data is not a font, so loading has to fail and also give back any id it took.
    EXPECT_EQ(gr_font_ttf_loadfromdata(junk, sizeof junk), -1);
    EXPECT_EQ(font_count, before) << "no half-made font is left";
    EXPECT_EQ(gr_font_ttf_load(temp_path("missing.ttf").c_str()), -1);
}

TEST_F(FontTable, TrueTypeFileFromDisk) {
    const char *path = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    // The result depends on a font installed on the machine, so the test is skipped where it is
    // absent.
    if (!file_exists(path)) GTEST_SKIP() << "no DejaVu fonts installed";
    int id = gr_font_ttf_load(path);
    ASSERT_GT(id, 0);
    EXPECT_EQ(gr_font_get(id)->glyph['i'].xadvance, gr_font_get(id)->glyph['W'].xadvance) << "monospaced";
    EXPECT_STREQ(gr_font_get(id)->face->family_name, "DejaVu Sans Mono");
}

// ---- FNX / FNT -----------------------------------------------------------------

using FontFiles = FontFixture;

TEST_F(FontFiles, FnxRoundTripKeepsGlyphsOffsetsAdvancesAndCharset) {
    // The file with 8 bits per pixel is 1344 bytes longer up to the pixels, which matches the 768
    // palette and 576 gamma bytes that fnt_file also writes.
    struct Case { int bpp; long header_bytes; };
    for (Case c : {Case{1, 7180}, Case{8, 8524}, Case{16, 7180}, Case{32, 7180}}) {
        SCOPED_TRACE(c.bpp);
        int id = gr_font_new(CHARSET_ISO8859, c.bpp, FONT_BITMAP);
        // The glyph is 5 by 7 with offsets 1 and 2 and advance 6, as the checks below confirm.
        // With one bit per pixel, 1 is the only ink value.
        set_glyph(id, 'A', 5, 7, 1, 2, 6, c.bpp == 1 ? 1 : 0x1234);
        set_glyph(id, 'j', 3, 9, 0, -1, 4, c.bpp == 1 ? 1 : 0x77);
        gr_font_get(id)->glyph[200].xadvance = 9;   // advance without graph
        std::string path = temp_path("rt.fnx");
        ASSERT_EQ(gr_font_save(id, path.c_str()), 1);
        FileHandle *fp = file_open(path.c_str(), "rb0");
        ASSERT_NE(fp, nullptr);
        // Stored rows are rounded up to whole bytes and have no other padding. Five pixels take 1
        // byte at 1 bit and 10 bytes at 16 bits, so the 1-bit file measures 7180 + 7 + 9 = 7196
        // bytes.
        int rb = (5 * c.bpp + 7) / 8, rbj = (3 * c.bpp + 7) / 8;
        EXPECT_EQ(file_size(fp), c.header_bytes + 7 * rb + 9 * rbj) << "uncompressed, glyphs right after the table";
        file_close(fp);
        int back = gr_font_load(path.c_str());
        ASSERT_GT(back, 0);
        const Font *f = gr_font_get(back);
        EXPECT_EQ(f->bpp, c.bpp);
        EXPECT_EQ(f->charset, CHARSET_ISO8859);
        const FontGlyph &a = f->glyph['A'];
        ASSERT_NE(a.bitmap, nullptr);
        EXPECT_EQ(a.bitmap->width, 5u);
        EXPECT_EQ(a.bitmap->height, 7u);
        EXPECT_EQ(a.xoffset, 1);
        EXPECT_EQ(a.yoffset, 2);
        EXPECT_EQ(a.xadvance, 6);
        // Compares the first row only, over its row_bytes.
        EXPECT_EQ(memcmp(a.bitmap->data, gr_font_get(id)->glyph['A'].bitmap->data, a.bitmap->row_bytes), 0);
        EXPECT_EQ(f->glyph['j'].yoffset, -1);
        EXPECT_EQ(f->glyph[200].xadvance, 9);
        EXPECT_EQ(f->glyph[200].bitmap, nullptr);
        EXPECT_EQ(f->glyph[' '].xadvance, 4) << "space takes the advance of glyph 106";
        if (c.bpp == 8) {
            // The same file gzip-compressed reads back alike.
            std::vector<uint8_t> bytes(8524 + 7 * rb + 9 * rbj);
            FileHandle *in = file_open(path.c_str(), "rb0");
            ASSERT_EQ(file_read(in, bytes.data(), (int)bytes.size()), (int)bytes.size());
            file_close(in);
            std::string gz = temp_path("rt.fnx.gz");
            // Without the 0 in the mode the output is compressed. The bytes were read with "rb0",
            // so what goes in is the exact saved file, and the loader has to accept both forms.
            FileHandle *out = file_open(gz.c_str(), "wb");
            file_write(out, bytes.data(), (int)bytes.size());
            file_close(out);
            int z = gr_font_load(gz.c_str());
            ASSERT_GT(z, 0);
            EXPECT_EQ(gr_font_get(z)->glyph['j'].bitmap->height, 9u);
            gr_font_destroy(z);
        }
        gr_font_destroy(back);
        gr_font_destroy(id);
    }
}

namespace {

// An FNT file: header, palette and gamma, kind, 256 entries and one glyph.
std::vector<uint8_t> fnt_file(int glyph, int w, int h, int yoffset) {
    // The file is built in order: 8 signature bytes, 768 of palette, 576 of gamma and 4 for the
    // kind, so the table begins at byte 1356. Other tests damage the file by counting from that
    // position.
    std::vector<uint8_t> b = {'f', 'n', 't', 0x1A, 0x0D, 0x0A, 0x00, 0x00};
    for (int i = 0; i < 768; i++) b.push_back((uint8_t)(i % 64));
    b.resize(b.size() + 576 + 4);
    // Each glyph has four 32-bit numbers: width, height, vertical offset and the position of its
    // pixels. The 256 entries fill 4096 bytes, which puts the first pixel at 1356 + 4096 = 5452.
    std::vector<int32_t> table(256 * 4, 0);
    table[glyph * 4 + 0] = w;
    table[glyph * 4 + 1] = h;
    table[glyph * 4 + 2] = yoffset;
    table[glyph * 4 + 3] = 5452;
    const uint8_t *t = (const uint8_t *)table.data();
    b.insert(b.end(), t, t + table.size() * 4);
    // Rows follow each other without padding, and the pixel at column x of row y holds y * w + x +
    // 1, so a misplaced row shows up as a wrong value.
    for (int i = 0; i < w * h; i++) b.push_back((uint8_t)(i + 1));
    return b;
}

}  // namespace

// The format stores no advances, so they come from the glyph's box: 3 across is the width, and 6
// down is the height 4 plus the offset 2.
TEST_F(FontFiles, FntIsAn8BitCp850FontWithDerivedAdvances) {
    std::string path = temp_path("old.fnt");
    write_file(path, fnt_file('j', 3, 4, 2));
    int id = gr_font_load(path.c_str());
    ASSERT_GT(id, 0);
    const Font *f = gr_font_get(id);
    EXPECT_EQ(f->bpp, 8);
    EXPECT_EQ(f->charset, CHARSET_CP850);
    const FontGlyph &j = f->glyph['j'];
    ASSERT_NE(j.bitmap, nullptr);
    EXPECT_EQ(j.xadvance, 3);
    EXPECT_EQ(j.yadvance, 6);
    EXPECT_EQ(j.yoffset, 2);
    // Row 1, column 1 of a glyph 3 wide holds 1 * 3 + 1 + 1 = 5. In memory a row is pitch bytes
    // long, which need not equal the width.
    EXPECT_EQ(((uint8_t *)j.bitmap->data)[j.bitmap->pitch + 1], 5);
    EXPECT_EQ(j.bitmap->format->palette->rgb[3], 12) << "6-bit palette components times 4";
    EXPECT_EQ(f->glyph[' '].xadvance, 3);
}

TEST_F(FontFiles, DamagedFilesAreRefusedWithoutLeavingAFont) {
    std::vector<uint8_t> good = fnt_file('A', 4, 4, 0);
    struct Case { const char *what; std::vector<uint8_t> bytes; };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"bad signature", std::vector<uint8_t>(good.begin(), good.end())});
    cases.back().bytes[1] = 'x' + 1;
    // Byte 400 lies inside the palette, which spans 8 to 775; the next case stops at 3000, inside
    // the table at 1356 to 5451.
    cases.push_back({"cut in the palette", std::vector<uint8_t>(good.begin(), good.begin() + 400)});
    cases.push_back({"cut in the table", std::vector<uint8_t>(good.begin(), good.begin() + 3000)});
    cases.push_back({"huge glyph", good});
    int32_t huge = 30000;
    // Entries take 16 bytes, so the width of "A" (65) is at 1356 + 1040 = 2396 and its height 4
    // bytes later. Both become 30000, a glyph of 900 million pixels.
    memcpy(cases.back().bytes.data() + 1356 + 'A' * 16, &huge, 4);
    memcpy(cases.back().bytes.data() + 1356 + 'A' * 16 + 4, &huge, 4);
    cases.push_back({"negative size", good});
    int32_t neg = -4;
    memcpy(cases.back().bytes.data() + 1356 + 'A' * 16, &neg, 4);
    cases.push_back({"fnx of depth 7", {'f', 'n', 'x', 0x1A, 0x0D, 0x0A, 0x00, 7}});
    // Padded beyond the 7180 bytes of header and table, so that the depth is the reason for the
    // refusal and not a short file.
    cases.back().bytes.resize(8000);
    int before = font_count;
    for (const Case &c : cases) {
        std::string path = temp_path("bad.fnt");
        write_file(path, c.bytes);
        EXPECT_EQ(gr_font_load(path.c_str()), -1) << c.what;
        // Checked after each case, so a font left behind is reported against the file that caused
        // it.
        EXPECT_EQ(font_count, before) << c.what;
    }
    // Data cut short inside a glyph is not damage: the rest stays blank.
    std::vector<uint8_t> shortrow(good.begin(), good.end() - 6);
    std::string path = temp_path("short.fnt");
    write_file(path, shortrow);
    // Ten of the 16 pixels remain: rows 0 and 1 whole and half of row 2. The last pixel of row 1
    // is still 8, while row 3 is blank.
    int id = gr_font_load(path.c_str());
    ASSERT_GT(id, 0);
    const Graph *g = gr_font_get(id)->glyph['A'].bitmap;
    EXPECT_EQ(((uint8_t *)g->data)[g->pitch * 3 + 3], 0);
    EXPECT_EQ(((uint8_t *)g->data)[g->pitch * 1 + 3], 8);
    EXPECT_EQ(gr_font_load(nullptr), -1);
}

// ---- BDF ------------------------------------------------------------------------

using FontBdf = FontFixture;

// The DWIDTH before any glyph is the default advance. "A" has a row with a letter that is not
// hexadecimal and an empty row, "dot" gives its code after a -1, and "big" has code 300, beyond
// the 256 entries, which must not make the load fail.
static const char *BDF_TEXT =
    "STARTFONT 2.1\n"
    "FONT test\n"
    "DWIDTH 6 0\n"
    "STARTCHAR A\n"
    "ENCODING 65\n"
    "BBX 5 8 0 -2\n"
    "BITMAP\n"
    "F8\n88\n88\nF8\n88\n88\n8z\n\n"
    "ENDCHAR\n"
    "STARTCHAR dot\n"
    "ENCODING -1 200\n"
    "DWIDTH 3 0\n"
    "BBX 2 2 1 0\n"
    "BITMAP\n"
    "c0\nC0\n"
    "ENDCHAR\n"
    "STARTCHAR big\n"
    "ENCODING 300\n"
    "BBX 2 2 0 0\n"
    "BITMAP\n"
    "C0\nC0\n"
    "ENDCHAR\n"
    "STARTCHAR j\n"
    "ENCODING 106\n"
    "BBX 9 10 0 -3\n"
    "BITMAP\n"
    "FF80\n0\n0\n0\n0\n0\n0\n0\n0\n0\n"
    "ENDCHAR\n"
    "ENDFONT\n";

TEST_F(FontBdf, GlyphsBoxesEncodingsAndBaselineShift) {
    std::string path = temp_path("t.bdf");
    write_text(path, BDF_TEXT);
    int id = gr_load_bdf(path.c_str());
    ASSERT_GT(id, 0);
    const Font *f = gr_font_get(id);
    EXPECT_EQ(f->bpp, 1);
    EXPECT_EQ(f->charset, CHARSET_ISO8859);
    const FontGlyph &a = f->glyph['A'];
    ASSERT_NE(a.bitmap, nullptr);
    // Widths are rounded up to whole bytes, so 5 pixels become 8 and the 9 of "j" become 16.
    EXPECT_EQ(a.bitmap->width, 8u);
    EXPECT_EQ(a.bitmap->height, 8u);
    EXPECT_EQ(a.xadvance, 6) << "the font's default advance";
    // Before the shift A's top is -6 and j's -7: the shift adds 7.
    EXPECT_EQ(a.yoffset, -6 + 7);
    EXPECT_EQ(f->glyph['j'].yoffset, 0);
    EXPECT_EQ(((uint8_t *)a.bitmap->data)[0], 0xF8);
    EXPECT_EQ(((uint8_t *)a.bitmap->data)[a.bitmap->pitch * 6], 0x80) << "non-hex digits count as 0";
    EXPECT_EQ(((uint8_t *)a.bitmap->data)[a.bitmap->pitch * 7], 0) << "an empty row is blank";
    const Graph *j = f->glyph['j'].bitmap;
    EXPECT_EQ(j->width, 16u);
    EXPECT_EQ(((uint8_t *)j->data)[1], 0x80);
    const FontGlyph &dot = f->glyph[200];
    ASSERT_NE(dot.bitmap, nullptr) << "ENCODING -1 200";
    EXPECT_EQ(dot.xadvance, 3);
    EXPECT_EQ(dot.xoffset, 1);
    EXPECT_EQ(((uint8_t *)dot.bitmap->data)[0], 0xC0);
    EXPECT_EQ(f->glyph[' '].xadvance, 6) << "space takes glyph 106's advance";
    // The maximum is taken from the rounded width, 16, and not from the 9 in the file.
    EXPECT_EQ(f->maxwidth, 16);
    EXPECT_EQ(f->maxheight, 10);
}

// Only the offsets carry over from one glyph to the next. "c" follows a glyph of height 2 and
// still gets no bitmap, so a size has to be given each time.
TEST_F(FontBdf, EachGlyphKeepsThePreviousBoxNumbersItsBbxLineLeavesOut) {
    std::string path = temp_path("short.bdf");
    write_text(path,
               "STARTCHAR a\nENCODING 97\nBBX 8 2 3 1\nBITMAP\nFF\nFF\nENDCHAR\n"
               "STARTCHAR b\nENCODING 98\nBBX 8 2\nBITMAP\nFF\nFF\nENDCHAR\n"      // offsets 3, 1 kept
               "STARTCHAR c\nENCODING 99\nBBX 8\nBITMAP\nFF\nENDCHAR\n"             // no height: no glyph
               "STARTCHAR d\nENCODING 100\nBITMAP\nFF\nENDCHAR\n");                // nor without BBX
    const int id = gr_load_bdf(path.c_str());
    ASSERT_GT(id, 0);
    const Font *f = gr_font_get(id);
    ASSERT_NE(f->glyph['b'].bitmap, nullptr);
    EXPECT_EQ(f->glyph['b'].xoffset, 3);
    // Compared with "a" and not with a fixed number, because the baseline shift moves both.
    EXPECT_EQ(f->glyph['b'].yoffset, f->glyph['a'].yoffset);
    EXPECT_EQ(f->glyph['c'].bitmap, nullptr);
    EXPECT_EQ(f->glyph['d'].bitmap, nullptr);
}

TEST_F(FontBdf, TruncatedOrOversizedGlyphsFail) {
    int before = font_count;
    // The first text promises four rows and ends after two; the second asks for a height of 90000.
    // Either one fails the whole load, not just the glyph.
    for (const char *text : {"STARTCHAR A\nENCODING 65\nBBX 8 4 0 0\nBITMAP\nFF\nFF\n",
                             "STARTCHAR A\nENCODING 65\nBBX 8 90000 0 0\nBITMAP\nFF\n"}) {
        std::string path = temp_path("bad.bdf");
        write_text(path, text);
        EXPECT_EQ(gr_load_bdf(path.c_str()), -1);
        EXPECT_EQ(font_count, before);
    }
    EXPECT_EQ(gr_load_bdf(temp_path("missing.bdf").c_str()), -1);
}

// ---- fonts from a graph -------------------------------------------------------------

using FontFromGraph = FontFixture;

// A sheet 64 wide holds eight 8 by 8 cells per row, so codes 32 to 47 fill the first two rows.
// Code 40 is 32 + 8, the first cell of the second row.
TEST_F(FontFromGraph, CellsBecomeGlyphsInOrderWithTrimmedWidths) {
    Graph *sheet = bitmap_new(0, 64, 32, 8);
    memset(sheet->data, 0, (size_t)sheet->pitch * sheet->height);
    // Cell (1, 0) = code 33: ink in columns 2..4; cell (0, 1) = code 40: column 7.
    for (int y = 0; y < 8; y++) {
        for (int x = 2; x <= 4; x++) ((uint8_t *)sheet->data)[y * sheet->pitch + 8 + x] = 9;
        ((uint8_t *)sheet->data)[(8 + y) * sheet->pitch + 7] = 3;
    }
    // Cells past 47 (third row) hold ink that must not become glyphs.
    ((uint8_t *)sheet->data)[20 * sheet->pitch + 0] = 1;
    int id = gr_font_newfrombitmap(sheet, CHARSET_CP850, 8, 8, 32, 47, NFB_VARIABLEWIDTH);
    ASSERT_GT(id, 0);
    const Font *f = gr_font_get(id);
    // Empty cells get a bitmap too; only codes outside the requested range have none.
    for (int c = 32; c <= 47; c++) EXPECT_NE(f->glyph[c].bitmap, nullptr) << c;
    EXPECT_EQ(f->glyph[48].bitmap, nullptr);
    EXPECT_EQ(f->glyph[31].bitmap, nullptr);
    const Graph *g33 = f->glyph[33].bitmap;
    EXPECT_EQ(((uint8_t *)g33->data)[0], 9) << "moved left past the empty columns";
    EXPECT_EQ(((uint8_t *)g33->data)[3], 0);
    // Ink in columns 2 to 4 moves to 0 to 2, and the advance is one past the last inked column.
    // When that column is 0, as for code 40, the cell is treated like an empty one and gets 8 * 65
    // / 100 = 5.
    EXPECT_EQ(f->glyph[33].xadvance, 3);
    EXPECT_EQ(f->glyph[34].xadvance, 8 * 65 / 100) << "an empty cell";
    EXPECT_EQ(f->glyph[40].xadvance, 8 * 65 / 100) << "trimmed to column 0: ink only in column 0";
    EXPECT_EQ(((uint8_t *)f->glyph[40].bitmap->data)[0], 3);
    EXPECT_EQ(f->glyph[32].xadvance, 5);
    EXPECT_EQ(f->maxwidth, 8);
    EXPECT_EQ(f->maxheight, 8);
    int fixed = gr_font_newfrombitmap(sheet, CHARSET_CP850, 8, 8, 32, 47, NFB_FIXEDWIDTH);
    // With fixed width the ink stays in column 2, and each advance is the cell width plus one.
    EXPECT_EQ(gr_font_get(fixed)->glyph[33].xadvance, 9);
    EXPECT_EQ(((uint8_t *)gr_font_get(fixed)->glyph[33].bitmap->data)[2], 9);
    bitmap_destroy(sheet);
}

TEST_F(FontFiles, BackgroundLoadDeliversTheFontId) {
    int id = gr_font_new(CHARSET_CP850, 8, FONT_BITMAP);
    set_glyph(id, 'A', 2, 2, 0, 0, 3, 5);
    std::string path = temp_path("bg.fnx");
    ASSERT_EQ(gr_font_save(id, path.c_str()), 1);
    // The loader delivers its answer through a script variable, so the test passes the variable's
    // address and not a C++ pointer.
    int result = var();
    std::vector<int> params = {str(path.c_str()), result};
    EXPECT_EQ(modmap_fnt_load_bg(nullptr, params.data()), 0);
    int got = -2;
    // -2 means the load is still running. The loop waits a millisecond per try and gives up after
    // 2000, so a load that never finishes fails the check below instead of hanging the test.
    for (int i = 0; i < 2000 && (got = bgload_result_read((const int *)vm_ptr((uint32_t)result))) == -2; i++)
        SDL_Delay(1);
    // The loaded font comes after the saved one in the table, so a larger id also rules out -1 and
    // -2.
    ASSERT_GT(got, id);
    ASSERT_NE(gr_font_get(got), nullptr);
    EXPECT_EQ(gr_font_get(got)->glyph['A'].xadvance, 3);
}
