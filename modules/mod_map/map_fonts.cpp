// The font and glyph functions of mod_map: loading, saving, creating and
// unloading fonts, TrueType size and names, and copying glyphs to and from
// graphs of the system library. The system font (id 0) is never unloaded.
#include "modules/mod_map/map_fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "assets/font.h"
#include "assets/text.h"
#include "core/bgload.h"
#include "core/c_type.h"
#include "core/string_pool.h"
#include "graphics/bitmap.h"
#include "graphics/grlib.h"
#include "modules/native_args.h"

namespace {

// Runs a path loader on the string parameter and releases it.
int load_with(int (*loader)(const char *), int *params) {
    // The StringArg temporary lives until the end of this statement, so the path text stays valid
    // while the loader runs and is released before the id is returned.
    int id = loader(StringArg(params[0]).get());
    return id;
}

// Gives an empty string when the font is missing, is not TrueType or has no face. FreeType may
// also leave either name null, hence the second check before the string is made.
int face_name(int font, bool family) {
    const Font *f = gr_font_get(font);
    const char *name = nullptr;
    if (f && f->type == FONT_TRUETYPE && f->face) name = family ? f->face->family_name : f->face->style_name;
    return string_result(name ? name : "");
}

}  // namespace

int modmap_fnt_load(Instance *, int *params) { return load_with(gr_font_load, params); }
int modmap_fnt_load_bg(Instance *, int *params) { return bgload(gr_font_load, params); }
int modmap_bdf_load(Instance *, int *params) { return load_with(gr_load_bdf, params); }
int modmap_bdf_load_bg(Instance *, int *params) { return bgload(gr_load_bdf, params); }
int modmap_ttf_load(Instance *, int *params) { return load_with(gr_font_ttf_load, params); }

int modmap_fnt_unload(Instance *, int *params) {
    // Zero and negative ids are ignored, and the result is 0 either way.
    if (params[0] > 0) gr_font_destroy(params[0]);
    return 0;
}

int modmap_fnt_save(Instance *, int *params) {
    int r = gr_font_save(params[0], StringArg(params[1]).get());
    return r;
}

// The short form fixes the character set to CP850. The charset form takes it in params[0], which
// moves the other argument to params[1].
int modmap_fnt_new(Instance *, int *params) { return gr_font_new(CHARSET_CP850, params[0], FONT_BITMAP); }
int modmap_fnt_new_charset(Instance *, int *params) { return gr_font_new(params[0], params[1], FONT_BITMAP); }

int modmap_fnt_new_from_bitmap(Instance *, int *params) {
    Graph *g = bitmap_get(params[0], params[1]);
    if (!g) return -1;
    return gr_font_newfrombitmap(g, params[2], params[3], params[4], params[5], params[6], params[7]);
}

int modmap_ttf_set_size(Instance *, int *params) { return gr_font_ttf_set_size(params[0], params[1]); }
int modmap_ttf_get_family(Instance *, int *params) { return face_name(params[0], true); }
int modmap_ttf_get_style(Instance *, int *params) { return face_name(params[0], false); }

int modmap_glyph_get(Instance *, int *params) {
    Font *f = gr_font_get(params[0]);
    if (!f) return -1;
    // Keeping the low byte holds the index within 0 to 255: 321 selects character 65, and -1
    // selects 255.
    int c = params[1] & 0xff;
    if (f->type == FONT_TRUETYPE) {
        // TrueType characters are drawn on request: the character becomes a one-letter string, and
        // the graph rendered from it is the result. The offset and advance points added below are
        // not added on this path.
        char s[2] = {(char)c, 0};
        Graph *g = gr_text_bitmap(params[0], s, 0);
        return g ? g->code : -1;
    }
    // Glyphs are stored in CP850 order even when the font uses ISO 8859-1, so the code is
    // translated before indexing. modmap_glyph_set makes the same translation, and the two must
    // agree for a glyph to be read from the slot it was written to.
    if (f->charset == CHARSET_ISO8859) c = iso88591_to_cp850[c];
    const FontGlyph &gl = f->glyph[c];
    if (!gl.bitmap) return -1;
    Graph *copy = bitmap_clone(gl.bitmap);
    if (!copy) return -1;
    // The clone needs a code of its own before it joins library 0; a negative one means that none
    // was available, and the clone is destroyed.
    copy->code = bitmap_next_code();
    if (copy->code < 0) {
        bitmap_destroy(copy);
        return -1;
    }
    // Sets up the layout that modmap_glyph_set reads back: point 0 is the centre, point 1 the
    // offset and point 2 the advance. A centre is added only when the clone has no points, since a
    // second one would push the others along. A 9 by 7 glyph gets (4, 3).
    if (!copy->cpoint_count) bitmap_add_cpoint(copy, (int)copy->width / 2, (int)copy->height / 2);
    bitmap_add_cpoint(copy, gl.xoffset, gl.yoffset);
    bitmap_add_cpoint(copy, gl.xadvance, gl.yadvance);
    return grlib_add_map(0, copy) < 0 ? -1 : copy->code;
}

int modmap_glyph_set(Instance *, int *params) {
    Font *f = gr_font_get(params[0]);
    Graph *src = bitmap_get(params[2], params[3]);
    if (!f || f->type != FONT_BITMAP || !src) return 0;
    int c = params[1] & 0xff;
    if (f->charset == CHARSET_ISO8859) c = iso88591_to_cp850[c];
    FontGlyph &gl = f->glyph[c];
    font_glyph_release(f, c);
    Graph *copy = bitmap_clone(src);
    if (copy) {
        // If the copy gets no code or cannot be added to library 0, it is destroyed and the slot
        // is left without a bitmap, for which modmap_glyph_get answers -1. The metrics below are
        // set all the same.
        copy->code = bitmap_next_code();
        if (copy->code < 0 || grlib_add_map(0, copy) < 0) {
            bitmap_destroy(copy);
            copy = nullptr;
        }
    }
    gl.bitmap = copy;
    // Three or more points are taken as the layout made by modmap_glyph_get, so a glyph that is
    // fetched, edited and put back keeps its offset and advance.
    if (src->cpoint_count >= 3) {
        gl.xoffset = src->cpoints[1].x, gl.yoffset = src->cpoints[1].y;
        gl.xadvance = src->cpoints[2].x, gl.yadvance = src->cpoints[2].y;
    } else {
        int w = (int)src->width, h = (int)src->height;
        gl.xoffset = gl.yoffset = 0;
        // Without metrics the advance is the size plus a fifth, in whole numbers: a 10 by 16 graph
        // advances 12 across and 19 down.
        gl.xadvance = w + w / 5;
        gl.yadvance = h + h / 5;
        if (copy) bitmap_add_cpoint(copy, 0, 0);
    }
    return 0;
}

void mod_map_module_finalize(void) { gr_font_shutdown(); }
