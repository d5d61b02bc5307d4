// Measuring and drawing strings with fonts, and text into graphs.
//
// Bitmap glyphs are placed with their top-left corner at (pen + xoffset,
// y + yoffset); TrueType glyphs with their top at the line's ascent minus
// the glyph's bitmap top. Glyph graphs that cannot be drawn as they are
// (TrueType coverage anywhere, 1- and 8-bit glyphs on the screen) are drawn
// through a 32-bit copy: the drawing colour with the coverage as alpha, the
// drawing colour where a 1-bit glyph is set, or an 8-bit glyph's palette
// colours. Coverage and 1-bit copies stay with the font until the glyph or
// the colour changes, so a text shown every frame is not rebuilt.
#include "assets/text.h"

#include <algorithm>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "assets/font.h"
#include "core/c_type.h"
#include "graphics/bitmap.h"
#include "graphics/blit.h"
#include "graphics/colour.h"
#include "graphics/grlib.h"
#include "graphics/palette.h"
#include "graphics/pixel_format.h"
#include "graphics/texture_atlas.h"
#include "core/sysproc.h"
#include "core/fixup.h"

FixupRows text_vars;

uint32_t fntcolor8 = 255, fntcolor16 = 0xFFFF, fntcolor32 = 0xFFFFFFFF;

namespace {

// text_flags, the blit flags of every glyph (0 while the program has not bound it).
int text_flags_value() {
    return fixup_global<int32_t>(text_vars[TEXT_VAR_FLAGS], 0);
}

// Glyph index of character c; -1 when the font's charset has no mapping.
int glyph_index(const Font *f, uint8_t c) {
    if (f->charset == CHARSET_CP850) return c;
    if (f->charset == CHARSET_ISO8859) return cp850_to_iso88591[c];
    return -1;
}

struct Extent {
    int ascent = 0, descent = 0;   // TrueType: A (>= 0) and D (<= 0)
};

Extent ttf_extent(const Font *f, const char *s) {
    Extent e;
    for (const uint8_t *p = (const uint8_t *)s; *p; p++) {
        const FontGlyph &gl = f->glyph[*p];
        if (!gl.bitmap) continue;
        e.ascent = std::max(e.ascent, (int)gl.yoffset);
        e.descent = std::min(e.descent, text_clamp((int64_t)gl.yoffset - gl.bitmap->height));
    }
    return e;
}

// Horizontal kerning before character c (after prev), in pixels.
int ttf_kerning(const Font *f, int prev, uint8_t c) {
    if (prev < 0 || !f->face || !FT_HAS_KERNING(f->face)) return 0;
    FT_UInt a = FT_Get_Char_Index(f->face, cp850_to_utf8[prev]);
    FT_UInt b = FT_Get_Char_Index(f->face, cp850_to_utf8[c]);
    if (!a || !b) return 0;
    FT_Vector k;
    if (FT_Get_Kerning(f->face, a, b, FT_KERNING_DEFAULT, &k)) return 0;
    return (int)(k.x >> 6);
}

// Fills a 32-bit copy of a glyph that needs no textures of its own:
// coverage (TrueType) or 1-bit glyphs in the drawing colour, 8-bit glyphs in
// their palette's colours.
void fill_argb(Graph *g, const Graph *glyph, bool coverage) {
    const int depth = glyph->format->depth;
    const Palette *pal = glyph->format->palette ? glyph->format->palette : gr_system_palette();
    const uint8_t *rgb = pal ? pal->rgb : default_palette;
    for (uint32_t y = 0; y < glyph->height; y++) {
        const uint8_t *src = (const uint8_t *)glyph->data + (size_t)y * glyph->pitch;
        uint32_t *dst = (uint32_t *)((uint8_t *)g->data + (size_t)y * g->pitch);
        for (uint32_t x = 0; x < glyph->width; x++) {
            if (coverage) {
                dst[x] = (pixel_color32 & 0x00FFFFFFu) | (uint32_t)src[x] << 24;
            } else if (depth == 1) {
                dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1 ? pixel_color32 : 0;
            } else {
                uint8_t i = src[x];
                dst[x] = i ? 0xFF000000u | rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2] : 0;
            }
        }
    }
    g->texture_stale = 1;
    g->modified = GRAPH_PIXELS_WRITTEN;
}

Graph *new_argb(const Graph *glyph) {
    Graph *g = bitmap_new(0, (int)glyph->width, (int)glyph->height, 32);
    if (g) bitmap_add_cpoint(g, 0, 0);
    return g;
}

// The 32-bit copy of glyph i to draw; coverage and 1-bit copies are kept in
// the font for the colour they were made in, 8-bit copies are made for one
// draw (*temporary set). None when out of memory.
Graph *glyph_copy(Font *f, int i, bool coverage, bool *temporary) {
    const Graph *glyph = f->glyph[i].bitmap;
    *temporary = !coverage && glyph->format->depth != 1;
    if (*temporary) {
        Graph *g = new_argb(glyph);
        if (g) fill_argb(g, glyph, false);
        return g;
    }
    Graph *&cached = f->tinted[i];
    if (cached && (cached->width != glyph->width || cached->height != glyph->height)) {
        bitmap_destroy(cached);
        cached = nullptr;
    }
    if (!cached) {
        cached = new_argb(glyph);
        if (!cached) return nullptr;
        bitmap_set_atlas_group(cached, f->atlas_group);
    } else if (f->tinted_colour[i] == pixel_color32) {
        return cached;
    }
    fill_argb(cached, glyph, coverage);
    f->tinted_colour[i] = pixel_color32;
    return cached;
}

bool needs_argb(const Graph *dest, const Graph *glyph) {
    return (!dest || dest == scrbitmap) && glyph->format->depth < 16;
}

// Draws glyph i with its top-left corner at (x, y); false when out of memory.
bool put_glyph(Graph *dest, const Region *clip, int x, int y, int flags, Font *f, int i, bool coverage) {
    Graph *glyph = f->glyph[i].bitmap;
    if (!coverage && !needs_argb(dest, glyph)) {
        gr_blit(dest, clip, x, y, flags, 255, 255, 255, glyph);
        return true;
    }
    bool temporary;
    Graph *g = glyph_copy(f, i, coverage, &temporary);
    if (!g) return false;
    gr_blit(dest, clip, x, y, flags, 255, 255, 255, g);
    if (temporary) bitmap_destroy(g);
    return true;
}

// Sets the drawing colour from the fntcolor globals for a destination depth.
void set_text_colour(int depth) {
    if (fntcolor8 == 255) {
        gr_setcolor(depth == 8 ? (uint32_t)gr_find_nearest_color(255, 255, 255)
                               : gr_rgb_depth(depth, 255, 255, 255));
    } else {
        pixel_color8 = (uint8_t)fntcolor8;
        pixel_color16 = (uint16_t)fntcolor16;
        pixel_color32 = fntcolor32;
    }
}

}  // namespace

// ---- measuring ----------------------------------------------------------------

int gr_text_widthn(int font, const char *s, int n) {
    const Font *f = gr_font_get(font);
    if (!s || !*s || !f) return 0;
    int64_t width = 0;
    int prev = -1;
    for (const uint8_t *p = (const uint8_t *)s; *p && n > 0; p++, n--) {
        int i = glyph_index(f, *p);
        if (i < 0) continue;
        if (f->type == FONT_TRUETYPE) width += ttf_kerning(f, prev, *p);
        width += f->glyph[i].xadvance;
        prev = *p;
    }
    return text_clamp(width);
}

int gr_text_width(int font, const char *s) { return gr_text_widthn(font, s, 0x7fffffff); }

int gr_text_height_no_margin(int font, const char *s) {
    const Font *f = gr_font_get(font);
    if (!s || !*s || !f) return 0;
    if (f->type == FONT_TRUETYPE) {
        Extent e = ttf_extent(f, s);
        return text_clamp((int64_t)e.ascent - e.descent);
    }
    int h = 0;
    for (const uint8_t *p = (const uint8_t *)s; *p; p++) {
        int i = glyph_index(f, *p);
        if (i < 0 || !f->glyph[i].bitmap) continue;
        h = std::max(h, text_clamp((int64_t)f->glyph[i].yoffset + f->glyph[i].bitmap->height));
    }
    return h;
}

int gr_text_margintop(int font, const char *s) {
    const Font *f = gr_font_get(font);
    if (!s || !*s || !f || f->type == FONT_TRUETYPE) return 0;
    int top = 0x7fffffff;
    for (const uint8_t *p = (const uint8_t *)s; *p; p++) {
        int i = glyph_index(f, *p);
        if (i >= 0) top = std::min(top, (int)f->glyph[i].yoffset);
    }
    return top == 0x7fffffff ? 0 : top;
}

int gr_text_height(int font, const char *s) {
    return text_clamp((int64_t)gr_text_height_no_margin(font, s) - gr_text_margintop(font, s));
}

int gr_text_baseline_y(int font, const char *s) {
    const Font *f = gr_font_get(font);
    if (!s || !*s || !f || f->type != FONT_TRUETYPE) return 0;
    return -ttf_extent(f, s).descent;
}

// ---- drawing --------------------------------------------------------------------

int gr_text_put(Graph *dest, const Region *clip, int font, int x, int y, const char *s) {
    Font *f = gr_font_get(font);
    if (!s || !*s || !f) return -1;
    if (!dest) dest = scrbitmap;
    int depth = dest && dest->format ? dest->format->depth : 32;
    uint8_t save8 = pixel_color8;
    uint16_t save16 = pixel_color16;
    uint32_t save32 = pixel_color32;
    set_text_colour(depth);
    int flags = text_flags_value(), result = 1, prev = -1;
    int64_t pen = x;
    bool ttf = f->type == FONT_TRUETYPE;
    Extent e = ttf ? ttf_extent(f, s) : Extent();
    for (const uint8_t *p = (const uint8_t *)s; *p; p++) {
        int i = glyph_index(f, *p);
        if (i < 0) i = 0;
        if (ttf) pen += ttf_kerning(f, prev, *p);
        FontGlyph &gl = f->glyph[i];
        if (gl.bitmap) {
            const int64_t gy = ttf ? (int64_t)y + e.ascent - gl.yoffset : (int64_t)y + gl.yoffset;
            if (!put_glyph(dest, clip, text_clamp(pen + gl.xoffset), text_clamp(gy), flags, f, i, ttf)) {
                result = -1;
                break;
            }
        }
        pen += gl.xadvance;
        prev = *p;
    }
    pixel_color8 = save8;
    pixel_color16 = save16;
    pixel_color32 = save32;
    return result;
}

Graph *gr_text_bitmap(int font, const char *s, int alignment) {
    if (!s || !*s || !gr_font_get(font)) return nullptr;
    if (palette_changed) gr_refresh_palette();
    int w = gr_text_width(font, s), h = gr_text_height(font, s);
    if (w < 1 || h < 1) return nullptr;
    Graph *g = bitmap_new_syslib(w, h, gr_screen_format()->depth);
    if (!g) return nullptr;
    memset(g->data, 0, (size_t)g->pitch * g->height);
    gr_text_put(g, nullptr, font, 0, -gr_text_margintop(font, s), s);
    int cx = (alignment == 0 || alignment == 3 || alignment == 6) ? 0
             : (alignment == 1 || alignment == 4 || alignment == 7) ? w / 2 : w - 1;
    int cy = alignment < 3 ? 0 : alignment <= 5 ? h / 2 : h - 1;
    bitmap_set_cpoint(g, 0, cx, cy);
    g->texture_stale = 1;
    return g;
}
