// Bitmap font files: FNX (1-, 8-, 16- and 32-bit glyphs; read and written)
// and the older FNT (8-bit; read only).
//
// Layout: an 8-byte signature whose eighth byte is the depth, the palette
// section and gamma block for 8-bit files, the charset, 256 glyph entries
// and the glyph rows. A file whose glyph entries describe more pixel data
// than the file holds, or negative sizes, is refused as damaged; a short
// glyph row only ends that glyph's reading (the rest stays blank).
#include <cstdio>
#include <cstring>
#include <vector>

#include "assets/asset_file.h"
#include "assets/font.h"
#include "assets/pal.h"
#include "assets/text.h"
#include "files/file.h"
#include "graphics/bitmap.h"
#include "graphics/palette.h"
#include "graphics/pixel_format.h"
#include "graphics/texture_atlas.h"

namespace {

// Sits at header bytes 3 to 6, between the three letters and the depth byte.
constexpr uint8_t FONT_MAGIC_TAIL[4] = {0x1A, 0x0D, 0x0A, 0x00};
// Seven 4-byte words make an FNX entry 28 bytes long, and gr_font_save builds its data offsets on
// that size.
constexpr int FNX_ENTRY_WORDS = 7;
constexpr int FNT_ENTRY_WORDS = 4;
constexpr int GLYPH_MAX_SIDE = 32767;

// Fields follow the word order of an FNX entry; read_entries rearranges FNT entries into the same
// shape, so the loader handles one form only.
struct GlyphEntry {
    int32_t width, height, xadvance, yadvance, xoffset, yoffset, offset;
};

// Rounds up to whole bytes: 9 pixels at 1 bit take (9 + 7) / 8 = 2 bytes.
int row_bytes_of(int width, int bpp) { return (int)(((int64_t)width * bpp + 7) / 8); }

bool read_entries(FileHandle *fp, bool fnx, GlyphEntry *e) {
    if (fnx) {
        int32_t w[256 * FNX_ENTRY_WORDS];
        if (file_readSint32A(fp, w, 256 * FNX_ENTRY_WORDS) < 256 * FNX_ENTRY_WORDS) return false;
        for (int i = 0; i < 256; i++) {
            const int32_t *x = w + i * FNX_ENTRY_WORDS;
            e[i] = {x[0], x[1], x[2], x[3], x[4], x[5], x[6]};
        }
    } else {
        int32_t w[256 * FNT_ENTRY_WORDS];
        if (file_readSint32A(fp, w, 256 * FNT_ENTRY_WORDS) < 256 * FNT_ENTRY_WORDS) return false;
        for (int i = 0; i < 256; i++) {
            const int32_t *x = w + i * FNT_ENTRY_WORDS;
            // FNT stores only width, height, y offset and data offset. The advances are derived:
            // xadvance is the width and yadvance is height plus y offset, so a 10 x 12 glyph with
            // y offset 3 advances 10 and 15.
            e[i] = {x[0], x[1], x[0], text_clamp((int64_t)x[1] + x[2]), 0, x[2], x[3]};
        }
    }
    return true;
}

// True when no entry claims a negative size or more pixel data than the file holds.
bool entries_plausible(const GlyphEntry *e, int bpp, int64_t file_bytes) {
    for (int i = 0; i < 256; i++) {
        // The loader skips entries on this same test, so an unused entry may hold odd values
        // without the file being refused.
        if (!e[i].offset || !e[i].width || !e[i].height) continue;
        if (e[i].width < 0 || e[i].height < 0 || e[i].width > GLYPH_MAX_SIDE ||
            e[i].height > GLYPH_MAX_SIDE || e[i].offset < 0)
            return false;
        // Needs 64 bits: 32767 x 32767 at 32 bits per pixel is over 4 billion bytes. Each entry is
        // compared alone, without its offset, so a glyph that passes can still run past the end of
        // the file.
        if ((int64_t)row_bytes_of(e[i].width, bpp) * e[i].height > file_bytes) return false;
    }
    return true;
}

// Closes the file and gives up the palette, so callers must use neither afterwards. It knows
// nothing of the font, which has to be discarded first. A null `why` logs nothing.
int fail(FileHandle *fp, Palette *pal, const char *path, const char *why) {
    if (pal) pal_destroy(pal);
    file_close(fp);
    if (why) gr_asset_error("Font file", path, why);
    return -1;
}

}  // namespace

int gr_font_load(const char *path) {
    if (!path) return -1;
    FileHandle *fp = file_open(path, "rb");
    if (!fp) {
        gr_asset_open_error("Font file", path);
        return -1;
    }
    uint8_t header[8];
    if (file_read(fp, header, 8) < 8 || memcmp(header + 3, FONT_MAGIC_TAIL, 4) ||
        (memcmp(header, "fnt", 3) && memcmp(header, "fnx", 3)))
        return fail(fp, nullptr, path, "not an FNT or FNX font");
    bool fnx = header[2] == 'x';
    // FNT glyphs are 8-bit whatever the depth byte says. For FNX a 0 is let through here and
    // becomes 8 once the palette has been read.
    int bpp = fnx ? header[7] : 8;
    if (fnx && bpp != 1 && bpp != 8 && bpp != 16 && bpp != 32 && bpp != 0)
        return fail(fp, nullptr, path, "unsupported depth");
    Palette *pal = nullptr;
    char why[ASSET_WHY_SIZE];
    if (header[7] == 0 || header[7] == 8) {
        pal = gr_read_pal_with_gamma(fp);
        if (!pal) return fail(fp, nullptr, path, gr_asset_truncated(why, "palette", fp, 8, ASSET_PALETTE_SIZE));
    }
    if (bpp == 0) bpp = 8;
    int32_t charset = 0;
    static_assert(sizeof(GlyphEntry) == 28);
    std::vector<GlyphEntry> e(256);
    const int64_t table_start = file_pos(fp);
    if (file_readSint32(fp, &charset) < 4 || !read_entries(fp, fnx, e.data()))
        return fail(fp, pal, path,
                    gr_asset_truncated(why, "glyph table", fp, table_start,
                                       4 + 256 * 4 * (fnx ? FNX_ENTRY_WORDS : FNT_ENTRY_WORDS)));
    // Checked before a font id is taken or any graph allocated, so refusal has no font to discard.
    if (!entries_plausible(e.data(), bpp, file_size(fp)))
        return fail(fp, pal, path, "damaged glyph table");
    int id = fnx ? font_new_pending(charset, bpp, FONT_BITMAP) : font_new_pending(CHARSET_CP850, 8, FONT_BITMAP);
    if (id < 0) return fail(fp, pal, path, nullptr);
    // gr_font_get would answer none here, since the font is still pending.
    Font *f = font_record(id);
    for (int i = 0; i < 256; i++) {
        FontGlyph &gl = f->glyph[i];
        // Advances are kept even for entries without pixels, so a blank character such as a space
        // still moves the pen.
        gl.xadvance = e[i].xadvance;
        gl.yadvance = e[i].yadvance;
        if (!e[i].offset || !e[i].width || !e[i].height) continue;
        gl.xoffset = e[i].xoffset;
        gl.yoffset = e[i].yoffset;
        file_seek(fp, e[i].offset, SEEK_SET);
        Graph *g = bitmap_new(i, e[i].width, e[i].height, f->bpp);
        if (!g) {
            font_discard(id);
            return fail(fp, pal, path, "out of memory");
        }
        // Cleared first because the row loop below stops at a short read and leaves the remaining
        // rows as they are.
        memset(g->data, 0, (size_t)g->pitch * g->height);
        bitmap_add_cpoint(g, 0, 0);
        // Glyphs share the one palette; the loader drops its own hold on it after the loop.
        if (pal && g->format->depth == 8) g->format->palette = pal_use(pal);
        for (uint32_t y = 0; y < g->height; y++)
            if (file_read(fp, (uint8_t *)g->data + (size_t)y * g->pitch, g->row_bytes) < g->row_bytes) break;
        g->texture_stale = 1;
        bitmap_set_atlas_group(g, f->atlas_group);
        gl.bitmap = g;
    }
    // Must follow the glyph loop, because it may copy the advance of glyph 106 to glyph 32.
    font_fix_space_advance(f);
    if (pal) pal_destroy(pal);
    file_close(fp);
    font_publish(id);
    return id;
}

// Answers 1 or 0, not an id. The table is written before the pixels, so every data offset is
// computed ahead from the glyph sizes.
int gr_font_save(int id, const char *path) {
    Font *f = gr_font_get(id);
    if (!path || !f || f->type != FONT_BITMAP) return 0;
    FileHandle *fp = file_open(path, "wb0");
    if (!fp) return 0;
    uint8_t header[8] = {'f', 'n', 'x', 0x1A, 0x0D, 0x0A, 0x00, (uint8_t)f->bpp};
    bool ok = file_write(fp, header, 8) == 8;
    // Where pixels start without a palette: 8 header bytes + 4 for the charset + 256 x 28 for the
    // table = 7180.
    int data_offset = 7180;
    if (f->bpp == 8) {
        const uint8_t *rgb = nullptr;
        for (const FontGlyph &gl : f->glyph)
            if (gl.bitmap && gl.bitmap->format->palette) { rgb = gl.bitmap->format->palette->rgb; break; }
        // The file holds a single palette: that of the first glyph having one, else the system
        // palette, else the default.
        if (!rgb) rgb = gr_system_palette() ? gr_system_palette()->rgb : default_palette;
        ok = ok && gr_asset_write_palette(fp, rgb);
        // The palette section moves the pixels on by 1344 bytes; this must agree with what
        // gr_asset_write_palette puts out.
        data_offset = 8524;
    }
    int32_t table[256 * FNX_ENTRY_WORDS] = {};
    for (int i = 0; i < 256; i++) {
        const FontGlyph &gl = f->glyph[i];
        int32_t *x = table + i * FNX_ENTRY_WORDS;
        x[2] = gl.xadvance;
        x[3] = gl.yadvance;
        // The zeroed size and offset words stay, which is how the loader recognises a glyph
        // without pixels.
        if (!gl.bitmap) continue;
        x[0] = (int32_t)gl.bitmap->width;
        x[1] = (int32_t)gl.bitmap->height;
        x[4] = gl.xoffset;
        x[5] = gl.yoffset;
        x[6] = data_offset;
        // In an 8-bit font a first glyph of 10 x 12 starts at 8524 and the next at 8644. The
        // writing loop below must keep this glyph order.
        data_offset += (int)gl.bitmap->height * row_bytes_of((int)gl.bitmap->width, f->bpp);
    }
    int32_t charset = f->charset;
    ok = ok && file_writeSint32(fp, &charset) == 4 &&
         file_writeSint32A(fp, table, 256 * FNX_ENTRY_WORDS) == 256 * FNX_ENTRY_WORDS;
    for (int i = 0; ok && i < 256; i++) {
        const Graph *g = f->glyph[i].bitmap;
        if (!g) continue;
        // The offsets were computed with the font's depth, so a glyph of another depth would not
        // fit them and the save fails.
        if (g->format->depth != f->bpp) ok = false;
        for (uint32_t y = 0; ok && y < g->height; y++)
            ok = file_write(fp, (const uint8_t *)g->data + (size_t)y * g->pitch, g->row_bytes) == g->row_bytes;
    }
    file_close(fp);
    return ok ? 1 : 0;
}
