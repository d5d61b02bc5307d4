// Fonts: tables of 256 glyphs, each a graph with placement and advance.
//
// Fonts live in one table of 256 slots; font 0 is the system font. A new
// font always takes id font_count, so freed ids below the top are not reused
// until the fonts above them are gone; at most 255 fonts exist at once.
// Glyph graphs belong to their font. The table is shared with background
// loaders: every access to `fonts` / `font_count` takes the registry lock
// (core/bgload.h), and a font is only filled in by the thread that made it.
#pragma once

#include <cstdint>

struct Graph;
typedef struct FT_FaceRec_ *FT_Face;
typedef struct FT_LibraryRec_ *FT_Library;

constexpr int FONT_SLOTS = 256;
constexpr int FONT_MAX_COUNT = 255;   // ids 0..254

enum { FONT_BITMAP = 0, FONT_TRUETYPE = 1 };
enum { CHARSET_ISO8859 = 0, CHARSET_CP850 = 1 };
enum { NFB_VARIABLEWIDTH = 0, NFB_FIXEDWIDTH = 1 };

struct FontGlyph {
    Graph *bitmap;                 // owned, or none
    int32_t xoffset, yoffset;      // bitmap: top-left from the pen; TrueType: left and top above the baseline
    int32_t xadvance, yadvance;
};

struct Font {
    int32_t type;                  // FONT_BITMAP / FONT_TRUETYPE
    int32_t bpp;                   // glyph depth: 1, 8, 16 or 32 (TrueType: 32)
    FT_Face face;                  // TrueType only
    uint8_t *face_data;            // the whole TrueType file, freed after the face
    uint16_t ttf_size;             // pixel size the glyphs were rendered at
    FontGlyph glyph[256];
    int32_t maxheight;             // 0: not yet known
    int32_t maxwidth;
    int32_t charset;               // CHARSET_ISO8859 / CHARSET_CP850
    // Drawing copies of glyphs that have no textures of their own (TrueType
    // coverage, 1-bit), 32-bit in the colour they were made for. Main thread
    // only; dropped whenever the glyph's graph changes.
    Graph *tinted[256];
    uint32_t tinted_colour[256];
    uint32_t atlas_group;          // the glyphs' drawing graphs share textures (texture_atlas.h)
};

extern Font *fonts[FONT_SLOTS];
extern int font_count;
extern FT_Library font_library;

// The embedded system font (a scalable, horizontal TrueType file).
extern "C" const unsigned char default_font[];
extern "C" const unsigned char default_font_end[];
inline long default_font_size() { return (long)(default_font_end - default_font); }

// A new empty font's id, or -1 (TrueType without bpp 32, table full, no memory).
int gr_font_new(int charset, int bpp, int type);
// Frees the font and its glyph graphs; bad ids and empty slots are ignored.
void gr_font_destroy(int id);
// The font, or none for an id outside 0..255 or an empty slot.
Font *gr_font_get(int id);
// Font cut out of a graph on a grid of w x h cells (first..last); id or -1.
int gr_font_newfrombitmap(Graph *graph, int charset, int width, int height,
                          int first, int last, int options);
// (Re)loads the system font into id 0; 1 on success.
int gr_font_systemfont();
// Opens FreeType (when needed) and loads the system font.
void gr_font_init();
// Destroys every font and closes FreeType.
void gr_font_shutdown();

// Bitmap font files (font_fnt.cpp): FNX or FNT in, FNX out.
int gr_font_load(const char *path);
int gr_font_save(int id, const char *path);
// BDF text fonts (font_bdf.cpp).
int gr_load_bdf(const char *path);
// TrueType (font_ttf.cpp). The loaders log nothing.
int gr_font_ttf_load(const char *path);
int gr_font_ttf_loadfromdata(const uint8_t *bytes, long size);
void render_glyphs(int id);
// New pixel size for a TrueType font: 0, or -1 (no such font, FreeType error).
int gr_font_ttf_set_size(int id, int size);

// Destroys glyph i's graph (removing it from the system library when it is
// registered there) and its drawing copy; the glyph is left without graph.
void font_glyph_release(Font *f, int i);

// Internal to the loaders. A loader's font is pending while it is being
// filled: it holds its id, but gr_font_get answers none for it and
// gr_font_destroy leaves it alone, so texts and scripts on the main thread
// never see a half-made font. font_publish makes it visible; font_discard
// destroys it (failure). font_record reaches a font whether pending or not.
int font_new_pending(int charset, int bpp, int type);
Font *font_record(int id);
void font_publish(int id);
void font_discard(int id);
// Renders the glyphs of a TrueType font record (see render_glyphs).
void font_render_glyphs(Font *f);
// The space glyph takes glyph 106's advance when it has none.
void font_fix_space_advance(Font *f);
