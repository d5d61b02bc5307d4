// TrueType fonts through FreeType: loading from a file or from memory and
// rendering the 256 glyphs (CP850 codes looked up by their Unicode code
// points) as 8-bit coverage graphs. Failures answer -1; loading from a file
// logs why it failed.
#include <cstdlib>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "assets/asset_file.h"
#include "assets/font.h"
#include "core/c_type.h"
#include "files/file.h"
#include "graphics/bitmap.h"

// Turns TrueType data into an engine font whose 256 glyph slots hold prerendered 8-bit graphs. The
// path loader reads the whole file into a temporary buffer and passes it to the memory loader,
// which copies the bytes, opens a FreeType face on the copy, renders at 20 pixels and only then
// publishes the id. A size change renders all slots again from the same face, so the face and its
// bytes must stay alive after loading.
int gr_font_ttf_load(const char *path) {
    if (!path) return -1;
    FileHandle *fp = file_open(path, "rb");
    if (!fp) {
        gr_asset_open_error("TrueType font", path);
        return -1;
    }
    long size = file_size(fp);
    uint8_t *buf = size > 0 ? (uint8_t *)malloc((size_t)size) : nullptr;
    int id = -1;
    if (buf) {
        long got = file_read(fp, buf, (int)size);
        if (got > 0) id = gr_font_ttf_loadfromdata(buf, got);
        free(buf);
    }
    file_close(fp);
    if (id < 0) gr_asset_error("TrueType font", path, size > 0 ? "not a font FreeType can read" : "empty file");
    return id;
}

int gr_font_ttf_loadfromdata(const uint8_t *bytes, long size) {
    if (!bytes || size <= 0 || !font_library) return -1;
    int id = font_new_pending(CHARSET_CP850, 32, FONT_TRUETYPE);
    if (id < 0) return -1;
    Font *f = font_record(id);
    // FreeType reads from this memory for as long as the face is open and does not copy it, so the
    // font needs its own block; gr_font_ttf_load frees its buffer right after the call.
    f->face_data = (uint8_t *)malloc((size_t)size);
    bool ok = f->face_data != nullptr;
    if (ok) {
        memcpy(f->face_data, bytes, (size_t)size);
        ok = FT_New_Memory_Face(font_library, f->face_data, size, 0, &f->face) == 0;
        if (!ok) f->face = nullptr;
    }
    // The leading ok keeps the macros from reading a null face. Fonts with vertical metrics and
    // fixed-size bitmap fonts are refused.
    ok = ok && !FT_HAS_VERTICAL(f->face) && FT_IS_SCALABLE(f->face) &&
         FT_Set_Pixel_Sizes(f->face, 20, 20) == 0;
    if (!ok) {
        font_discard(id);
        return -1;
    }
    f->ttf_size = 20;
    font_render_glyphs(f);
    font_publish(id);
    return id;
}

void render_glyphs(int id) { font_render_glyphs(gr_font_get(id)); }

void font_render_glyphs(Font *f) {
    if (!f || f->type != FONT_TRUETYPE || !f->face) return;
    FT_Face face = f->face;
    for (int i = 0; i < 256; i++) {
        FontGlyph &gl = f->glyph[i];
        font_glyph_release(f, i);
        FT_UInt index = FT_Get_Char_Index(face, cp850_to_utf8[i]);
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
        FT_GlyphSlot slot = face->glyph;
        // FreeType advances are 26.6 fixed point, so 832 becomes 832 >> 6 = 13 pixels.
        gl.xadvance = (int32_t)(slot->advance.x >> 6);
        gl.yadvance = (int32_t)(slot->advance.y >> 6);
        gl.xoffset = slot->bitmap_left;
        gl.yoffset = slot->bitmap_top;
        const FT_Bitmap &bm = slot->bitmap;
        // The metrics are already stored, so a blank glyph such as a space still moves the pen
        // although it gets no bitmap.
        if (!bm.width || !bm.rows || !bm.buffer || bm.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
        Graph *g = bitmap_new(i, (int)bm.width, (int)bm.rows, 8);
        if (!g) continue;
        // Rows are copied singly because the graph and the FreeType bitmap each have their own
        // pitch.
        for (unsigned y = 0; y < bm.rows; y++)
            memcpy((uint8_t *)g->data + (size_t)y * g->pitch, bm.buffer + (ptrdiff_t)y * bm.pitch, bm.width);
        g->texture_stale = 1;
        gl.bitmap = g;
    }
}

int gr_font_ttf_set_size(int id, int size) {
    Font *f = gr_font_get(id);
    if (!f || f->type != FONT_TRUETYPE || !f->face) return -1;
    if (f->ttf_size == (uint16_t)size) return 0;
    if (size < 1 || FT_Set_Pixel_Sizes(f->face, (FT_UInt)size, (FT_UInt)size)) return -1;
    f->ttf_size = (uint16_t)size;
    font_render_glyphs(f);
    return 0;
}
