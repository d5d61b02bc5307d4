// The font table: creation, destruction, lookup, fonts cut from a graph and
// the embedded system font.
//
// The table (`fonts`, `font_count`) is guarded by the registry lock, since
// background loaders create fonts while the main thread runs. A font record
// is filled in outside the lock by the thread that created it.
#include "assets/font.h"

#include <cstdlib>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <SDL.h>

#include "core/bgload.h"
#include "graphics/bitmap.h"
#include "graphics/grlib.h"
#include "graphics/pixel_format.h"
#include "graphics/texture.h"
#include "graphics/texture_atlas.h"

// The system font's bytes, linked into the library from assets/font_system.ttf
// (found through the source root on the include path).
asm(".section .rodata\n"
    ".balign 16\n"
    ".global default_font\n"
    ".hidden default_font\n"
    "default_font:\n"
    ".incbin \"assets/font_system.ttf\"\n"
    ".global default_font_end\n"
    ".hidden default_font_end\n"
    "default_font_end:\n"
    ".byte 0\n"
    ".previous\n");

Font *fonts[FONT_SLOTS];
int font_count = 0;
FT_Library font_library = nullptr;

static bool font_pending[FONT_SLOTS];   // being filled by a loader (see font.h)

int gr_font_new(int charset, int bpp, int type) {
    if (type == FONT_TRUETYPE && bpp != 32) return -1;
    Font *f = (Font *)calloc(1, sizeof(Font));
    if (!f) return -1;
    f->type = type & 0xff;
    f->bpp = bpp & 0xff;
    f->charset = charset;
    f->atlas_group = gr_atlas_new_group();
    RegistryLock lock;
    if (font_count >= FONT_MAX_COUNT) {
        free(f);
        return -1;
    }
    int id = font_count++;
    fonts[id] = f;
    return id;
}

void font_glyph_release(Font *f, int i) {
    Graph *g = f->glyph[i].bitmap;
    f->glyph[i].bitmap = nullptr;
    bitmap_destroy(f->tinted[i]);
    f->tinted[i] = nullptr;
    if (!g) return;
    if (g->code >= 1000 && bitmap_get(0, g->code) == g) grlib_unload_map(0, g->code);
    else bitmap_destroy(g);
}

static void font_free(Font *f) {
    for (int i = 0; i < 256; i++) font_glyph_release(f, i);
    if (f->face) FT_Done_Face(f->face);
    free(f->face_data);
    free(f);
}

// Removes the font from the table and frees it; pending fonts only when `any`.
static void font_remove(int id, bool any) {
    Font *f;
    {
        RegistryLock lock;
        if (id < 0 || id >= font_count || !fonts[id] || (font_pending[id] && !any)) return;
        f = fonts[id];
        fonts[id] = nullptr;
        font_pending[id] = false;
        while (font_count > 0 && !fonts[font_count - 1]) font_count--;
    }
    font_free(f);
}

void gr_font_destroy(int id) { font_remove(id, false); }
void font_discard(int id) { font_remove(id, true); }

Font *gr_font_get(int id) {
    if (id < 0 || id >= FONT_SLOTS) return nullptr;
    RegistryLock lock;
    return font_pending[id] ? nullptr : fonts[id];
}

Font *font_record(int id) {
    if (id < 0 || id >= FONT_SLOTS) return nullptr;
    RegistryLock lock;
    return fonts[id];
}

int font_new_pending(int charset, int bpp, int type) {
    RegistryLock lock;
    int id = gr_font_new(charset, bpp, type);
    if (id >= 0) font_pending[id] = true;
    return id;
}

void font_publish(int id) {
    RegistryLock lock;
    if (id >= 0 && id < FONT_SLOTS) font_pending[id] = false;
}

void font_fix_space_advance(Font *f) {
    if (f->glyph[32].xadvance == 0) f->glyph[32].xadvance = f->glyph[106].xadvance;
}

// ---- fonts cut from a graph -------------------------------------------------

static uint32_t px_get(const Graph *g, int x, int y) {
    const uint8_t *row = (const uint8_t *)g->data + (size_t)y * g->pitch;
    switch (g->format->depth) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 8: return row[x];
    case 16: return ((const uint16_t *)row)[x];
    default: return ((const uint32_t *)row)[x];
    }
}

static void px_set(Graph *g, int x, int y, uint32_t v) {
    uint8_t *row = (uint8_t *)g->data + (size_t)y * g->pitch;
    switch (g->format->depth) {
    case 1:
        if (v) row[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
        else row[x >> 3] &= (uint8_t)~(0x80 >> (x & 7));
        break;
    case 8: row[x] = (uint8_t)v; break;
    case 16: ((uint16_t *)row)[x] = (uint16_t)v; break;
    default: ((uint32_t *)row)[x] = v; break;
    }
}

// Leading columns of the cell at (cx, cy) that are zero in every row; 0 when
// the whole cell is empty.
static int cell_trim(const Graph *src, int cx, int cy, int w, int h) {
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++)
            if (px_get(src, cx + x, cy + y)) return x;
    return 0;
}

// Largest column holding a non-zero pixel, 0 when none.
static int glyph_last_column(const Graph *g) {
    int c = 0;
    for (int y = 0; y < (int)g->height; y++)
        for (int x = (int)g->width - 1; x > c; x--)
            if (px_get(g, x, y)) { c = x; break; }
    return c;
}

int gr_font_newfrombitmap(Graph *graph, int charset, int width, int height,
                          int first, int last, int options) {
    if (!graph || !graph->data || width < 1 || height < 1) return -1;
    int id = gr_font_new(charset, graph->format->depth, FONT_BITMAP);
    if (id < 0) return -1;
    Font *f = gr_font_get(id);
    int rows = (int)graph->height / height, cols = (int)graph->width / width;
    int code = first;
    for (int r = 0; r < rows && code <= last; r++) {
        for (int c = 0; c < cols && code <= last; c++, code++) {
            if (code < 0 || code > 255) continue;
            int cx = c * width, cy = r * height;
            int t = options == NFB_FIXEDWIDTH ? 0 : cell_trim(graph, cx, cy, width, height);
            Graph *g = bitmap_new(code, width, height, graph->format->depth);
            if (!g) {
                gr_font_destroy(id);
                return -1;
            }
            memset(g->data, 0, (size_t)g->pitch * g->height);
            bitmap_add_cpoint(g, 0, 0);
            for (int y = 0; y < height; y++)
                for (int x = t; x < width; x++) px_set(g, x - t, y, px_get(graph, cx + x, cy + y));
            FontGlyph &gl = f->glyph[code];
            gl.bitmap = g;
            bitmap_set_atlas_group(g, f->atlas_group);
            gl.xoffset = gl.yoffset = 0;
            if (options == NFB_FIXEDWIDTH) {
                gl.xadvance = width + 1;
            } else {
                int last_col = glyph_last_column(g);
                gl.xadvance = last_col ? last_col + 1 : width * 65 / 100;
            }
            gl.yadvance = 0;
            g->modified = 0;
            g->info = 0;
            bitmap_update_texture(g);
        }
    }
    f->glyph[32].xadvance = width * 65 / 100;
    f->maxwidth = width;
    f->maxheight = height;
    return id;
}

// ---- system font and module life ---------------------------------------------

// The whole replacement runs under the registry lock, so that no loader
// takes id 0 or moves font_count while it happens.
int gr_font_systemfont() {
    RegistryLock lock;
    int saved = font_count;
    gr_font_destroy(0);
    if (fonts[0]) return 0;   // still being loaded: left alone
    font_count = 0;
    int id = gr_font_ttf_loadfromdata(default_font, default_font_size());
    if (saved > font_count) font_count = saved;
    return id == 0 ? 1 : 0;
}

void gr_font_init() {
    if (!font_library && FT_Init_FreeType(&font_library)) {
        font_library = nullptr;
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "ERROR: Could not start Freetype library\n");
        return;
    }
    gr_font_systemfont();
}

void gr_font_shutdown() {
    for (int i = 0; i < FONT_SLOTS; i++) font_discard(i);
    RegistryLock lock;
    font_count = 0;
    if (font_library) FT_Done_FreeType(font_library);
    font_library = nullptr;
}
