// MAP files (see map.h). Layout: signature, width and height (u16), code
// (s32), 32-byte name, palette section and gamma block for 8 bits, point
// count (u16), points (u16 pairs), rows.
#include "assets/map.h"

#include <cstdlib>
#include <cstring>

#include "assets/asset_file.h"
#include "assets/pal.h"
#include "files/file.h"
#include "graphics/bitmap.h"
#include "graphics/palette.h"
#include "graphics/pixel_format.h"

namespace {

// Reads and writes files holding a single graph. Loading takes the depth from the signature,
// checks the size against the bytes left, allocates the graph and then fills palette, points and
// rows in file order; a failure after that destroys the partial graph and passes a reason up for
// the log. Saving checks the graph against the format's limits first, then emits the same sections
// in the same order.
const AssetSignature MAP_SIGNATURES[] = {{"m32", 32}, {"m16", 16}, {"map", 8}, {"m01", 1}, {nullptr, 0}};
// Width, height and point count are stored as u16, so 65536 would wrap to 0 in the file.
constexpr int MAP_SIZE_MAX = 0xffff;
constexpr int MAP_HEADER_BYTES = 2 + 2 + 4 + ASSET_NAME_SIZE;   // after the signature

// The fields are read one by one, so the struct's layout in memory need not match the file.
struct MapHeader {
    uint16_t width, height;
    int32_t code;
    char name[ASSET_NAME_SIZE];
};

// Null for other depths, which gr_save_map uses as its test for a graph that can be saved.
const char *letters_for(int depth) {
    switch (depth) {
    case 1: return "m01";
    case 8: return "map";
    case 16: return "m16";
    case 32: return "m32";
    }
    return nullptr;
}

// Reads the point count and points; false for a damaged list or no memory.
bool read_points(FileHandle *f, Graph *g) {
    uint16_t n = 0;
    if (file_readUint16(f, &n) != 2) return false;
    if (n == 0) return true;
    // A point takes 4 bytes, so a count of 1000 needs 4000 bytes left; checking first avoids
    // allocating for a list the file cannot hold.
    if (gr_asset_remaining(f) < 4 * (int64_t)n) return false;
    g->cpoints = (ControlPoint *)malloc(n * sizeof(ControlPoint));
    if (!g->cpoints) return false;
    g->cpoint_count = n;
    for (int i = 0; i < n; i++) {
        uint16_t xy[2];
        if (file_readUint16A(f, xy, 2) != 2) return false;
        // Only the pair marks an undefined point. A single 0xffff is an ordinary coordinate:
        // (0xffff, 5) becomes (-1, 5).
        const bool undefined = xy[0] == 0xffff && xy[1] == 0xffff;
        g->cpoints[i].x = undefined ? CPOINT_UNDEFINED : (int16_t)xy[0];
        g->cpoints[i].y = undefined ? CPOINT_UNDEFINED : (int16_t)xy[1];
    }
    return true;
}

// The graph of an open MAP file, or none (the reason in *why, which may
// point into `text`).
Graph *read_map(FileHandle *f, const char **why, char (&text)[ASSET_WHY_SIZE]) {
    uint8_t sig[ASSET_SIGNATURE_SIZE];
    MapHeader h;
    *why = "not a MAP file";
    if (file_read(f, sig, sizeof sig) != (int)sizeof sig) return nullptr;
    const int depth = gr_asset_match(sig, MAP_SIGNATURES);
    if (!depth) return nullptr;
    if (file_readUint16(f, &h.width) != 2 || file_readUint16(f, &h.height) != 2 ||
        file_readSint32(f, &h.code) != 4 || file_read(f, h.name, sizeof h.name) != (int)sizeof h.name) {
        *why = gr_asset_truncated(text, "header", f, ASSET_SIGNATURE_SIZE, MAP_HEADER_BYTES);
        return nullptr;
    }
    *why = "bad size";
    // A lower bound on what must follow, tested before the graph is allocated: 768 + 2 = 770 bytes
    // for palette and point count at 8 bits, 2 at other depths, plus the smallest possible rows.
    const int64_t header_after = (depth == 8 ? ASSET_PALETTE_SIZE : 0) + 2;
    if (gr_asset_remaining(f) < header_after + gr_asset_min_row_bytes(h.width, h.height, depth)) return nullptr;
    Graph *g = bitmap_new(0, h.width, h.height, depth);
    if (!g) return nullptr;
    gr_asset_set_name(g, h.name);
    *why = "bad palette";
    if (depth == 8) {
        Palette *p = gr_read_pal_with_gamma(f);
        if (!p) return bitmap_destroy(g), nullptr;
        // The graph's format takes over the one reference the reader returned, so p is not
        // destroyed here.
        g->format->palette = p;
    }
    *why = "bad control points";
    if (!read_points(f, g)) return bitmap_destroy(g), nullptr;
    // Remembered so that a truncation message can measure the missing bytes from where the rows
    // begin.
    const int64_t rows_start = file_pos(f);
    if (!gr_asset_read_rows(f, g, false)) {
        *why = gr_asset_truncated(text, "pixels", f, rows_start, (int64_t)g->row_bytes * g->height);
        return bitmap_destroy(g), nullptr;
    }
    g->texture_stale = 1;
    g->modified = GRAPH_UNCHANGED;
    bitmap_analyze(g);
    return g;
}

bool write_map(FileHandle *f, const Graph *g) {
    char name[ASSET_NAME_SIZE];
    gr_asset_name_field(g, name);
    // The casts lose nothing because gr_save_map has already refused values above 65535.
    uint16_t w = (uint16_t)g->width, h = (uint16_t)g->height, n = (uint16_t)g->cpoint_count;
    int32_t code = g->code;
    if (!gr_asset_write_signature(f, letters_for(g->format->depth)) || file_writeUint16(f, &w) != 2 ||
        file_writeUint16(f, &h) != 2 || file_writeSint32(f, &code) != 4 ||
        file_write(f, name, sizeof name) != (int)sizeof name)
        return false;
    if (g->format->depth == 8 && !gr_asset_write_palette(f, gr_asset_palette_rgb(g))) return false;
    if (file_writeUint16(f, &n) != 2) return false;
    for (int i = 0; i < n; i++) {
        // Written signed although read_points reads unsigned; the 16 bits are the same, so -5 is
        // stored as 0xfffb and cast back to -5.
        int16_t xy[2] = {g->cpoints[i].x, g->cpoints[i].y};
        if (file_writeSint16A(f, xy, 2) != 2) return false;
    }
    return gr_asset_write_rows(f, g);
}

}  // namespace

int gr_load_map(const char *path) {
    FileHandle *f = file_open(path, "rb");
    if (!f) {
        gr_asset_open_error("Could not load MAP", path);
        return 0;
    }
    const char *why;
    // The reason may point into this buffer, so it has to live until the error is logged.
    char why_text[ASSET_WHY_SIZE];
    Graph *g = read_map(f, &why, why_text);
    file_close(f);
    if (!g) {
        gr_asset_error("Could not load MAP", path, why);
        return 0;
    }
    return gr_asset_register(g);
}

int gr_save_map(const Graph *g, const char *path) {
    // Refusals come before file_open, so a graph that cannot be saved does not touch an existing
    // file at that path.
    if (!g || !path || !g->data || !letters_for(g->format->depth)) return 0;
    if (g->width > MAP_SIZE_MAX || g->height > MAP_SIZE_MAX || g->cpoint_count > MAP_SIZE_MAX) {
        gr_asset_error("Could not save MAP", path, "graph too large for the format");
        return 0;
    }
    FileHandle *f = file_open(path, "wb");
    if (!f) return 0;
    const bool ok = write_map(f, g);
    file_close(f);
    return ok ? 1 : 0;
}
