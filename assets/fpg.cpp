// FPG files (see fpg.h). Layout: signature, palette section and gamma block
// for 8 bits, then records to the end of the file: code, length (ignored),
// 32-byte name, 12-byte file name (ignored), width, height, point count
// (all s32), points (s16 pairs), rows.
#include "assets/fpg.h"

#include <cstdlib>
#include <cstring>

#include "assets/asset_file.h"
#include "assets/pal.h"
#include "core/bgload.h"
#include "files/file.h"
#include "graphics/bitmap.h"
#include "graphics/grlib.h"
#include "graphics/palette.h"
#include "graphics/pixel_format.h"
#include "graphics/texture_atlas.h"

namespace {

const AssetSignature FPG_SIGNATURES[] = {{"f32", 32}, {"f16", 16}, {"fpg", 8}, {"f01", 1}, {nullptr, 0}};
constexpr int FPG_CODE_LIMIT = 1000;
constexpr int RECORD_HEADER_SIZE = 64;

struct RecordHeader {
    int32_t code, length;
    char name[ASSET_NAME_SIZE];
    char file_name[12];
    int32_t width, height, points;
};
static_assert(sizeof(RecordHeader) == RECORD_HEADER_SIZE);

const char *letters_for(int depth) {
    switch (depth) {
    case 1: return "f01";
    case 8: return "fpg";
    case 16: return "f16";
    case 32: return "f32";
    }
    return nullptr;
}

// State of one load; kept per call so loads may run on several threads.
struct FpgLoad {
    FileHandle *f;
    const char *path;
    int depth;
    Palette *palette;   // the loader's own use of the shared 8-bit palette
    int library;
    const char *why;
    int64_t file_bytes;   // measured once: sizing a gzip file decompresses it
    char why_text[ASSET_WHY_SIZE];   // room for a why naming offsets
    uint32_t atlas_group = gr_atlas_new_group();   // the file's graphs share textures

    int64_t remaining() const { return file_bytes - file_pos(f); }
};

bool read_points(FpgLoad &l, Graph *g, int n) {
    if (n == 0) return true;
    g->cpoints = (ControlPoint *)malloc((size_t)n * sizeof(ControlPoint));
    if (!g->cpoints) return false;
    g->cpoint_count = (uint32_t)n;
    for (int i = 0; i < n; i++) {
        int16_t xy[2];
        if (file_readSint16A(l.f, xy, 2) != 2) return false;
        const bool undefined = xy[0] == -1 && xy[1] == -1;
        g->cpoints[i].x = undefined ? CPOINT_UNDEFINED : xy[0];
        g->cpoints[i].y = undefined ? CPOINT_UNDEFINED : xy[1];
    }
    return true;
}

// The graph of the record whose header was read, or none (l.why set).
Graph *read_graph(FpgLoad &l, const RecordHeader &h) {
    l.why = "bad graph size or point count";
    const int64_t needed = 4 * (int64_t)h.points + gr_asset_min_row_bytes(h.width, h.height, l.depth);
    if (h.points < 0 || h.width <= 0 || h.height <= 0 || l.remaining() < needed) return nullptr;
    Graph *g = bitmap_new(h.code, h.width, h.height, l.depth);
    l.why = "no memory for a graph";
    if (!g) return nullptr;
    gr_asset_set_name(g, h.name);
    const int64_t start = file_pos(l.f);
    if (!read_points(l, g, h.points) || !gr_asset_read_rows(l.f, g, true)) {
        const int64_t bytes = 4 * (int64_t)h.points + (int64_t)g->row_bytes * g->height;
        l.why = gr_asset_truncated(l.why_text, "graph", l.f, start, bytes);
        return bitmap_destroy(g), nullptr;
    }
    g->modified = GRAPH_PIXELS_WRITTEN;
    if (l.depth >= 16) g->texture_stale = 1;
    bitmap_set_atlas_group(g, l.atlas_group);
    if (l.depth == 8) gr_asset_attach_palette(g, l.palette);
    return g;
}

// Reads records to the end of the file or to a code outside 1..999.
bool read_records(FpgLoad &l) {
    for (;;) {
        RecordHeader h;
        if (file_read(l.f, &h, sizeof h) < (int)sizeof h) return true;
        if (h.code < 1 || h.code >= FPG_CODE_LIMIT) return true;
        Graph *g = read_graph(l, h);
        if (!g) return false;
        if (grlib_add_map(l.library, g) < 0) {
            l.why = "could not store a graph";
            bitmap_destroy(g);
            return false;
        }
    }
}

bool read_fpg(FpgLoad &l) {
    uint8_t sig[ASSET_SIGNATURE_SIZE];
    l.why = "not an FPG file";
    if (file_read(l.f, sig, sizeof sig) != (int)sizeof sig) return false;
    l.depth = gr_asset_match(sig, FPG_SIGNATURES);
    if (!l.depth) return false;
    if (l.depth == 8) {
        l.palette = gr_read_pal_with_gamma(l.f);
        if (!l.palette) {
            l.why = gr_asset_truncated(l.why_text, "palette", l.f, ASSET_SIGNATURE_SIZE, ASSET_PALETTE_SIZE);
            return false;
        }
    }
    return read_records(l);
}

// The common depth of slots 0..limit-1 (0 when mixed or none) and the
// palette of the first 8-bit graph that has one.
int library_depth(const GraphLib *lib, int limit, const Palette **palette) {
    int depth = 0;
    *palette = nullptr;
    for (int code = 0; code < limit; code++) {
        const Graph *g = lib->maps[code];
        if (!g) continue;
        if (depth && g->format->depth != depth) return 0;
        depth = g->format->depth;
        if (depth == 8 && !*palette) *palette = g->format->palette;
    }
    return depth;
}

bool write_record(FileHandle *f, int code, const Graph *g) {
    RecordHeader h;
    memset(&h, 0, sizeof h);
    h.code = code;
    gr_asset_name_field(g, h.name);
    h.width = (int32_t)g->width;
    h.height = (int32_t)g->height;
    h.points = (int32_t)g->cpoint_count;
    if (file_write(f, &h, sizeof h) != (int)sizeof h) return false;
    for (uint32_t i = 0; i < g->cpoint_count; i++) {
        int16_t xy[2] = {g->cpoints[i].x, g->cpoints[i].y};
        if (file_writeSint16A(f, xy, 2) != 2) return false;
    }
    return gr_asset_write_rows(f, g);
}

bool write_fpg(FileHandle *f, const GraphLib *lib, int limit, int depth, const Palette *palette) {
    if (!gr_asset_write_signature(f, letters_for(depth))) return false;
    if (depth == 8 && !gr_asset_write_palette(f, palette ? palette->rgb : gr_system_rgb())) return false;
    for (int code = 0; code < limit; code++)
        if (lib->maps[code] && !write_record(f, code, lib->maps[code])) return false;
    return true;
}

}  // namespace

int gr_load_fpg(const char *path) {
    FileHandle *f = file_open(path, "rb");
    if (!f) {
        gr_asset_open_error("Could not load FPG", path);
        return -1;
    }
    FpgLoad l = {f, path, 0, nullptr, grlib_new(), nullptr, file_size(f), {}};
    if (l.library < 0) {
        file_close(f);
        return -1;
    }
    const bool ok = read_fpg(l);
    pal_destroy(l.palette);
    file_close(f);
    if (ok) return l.library;
    gr_asset_error("Could not load FPG", path, l.why);
    grlib_destroy(l.library);
    return -1;
}

int gr_save_fpg(int library, const char *path) {
    if (!path) return 0;
    // The library is read under the lock so a loader cannot change it meanwhile.
    RegistryLock lock;
    const GraphLib *lib = grlib_get(library);
    if (!lib) return 0;
    const int limit = lib->capacity < FPG_CODE_LIMIT ? lib->capacity : FPG_CODE_LIMIT;
    if (limit <= 0) return 0;
    const Palette *palette;
    const int depth = library_depth(lib, limit, &palette);
    if (!letters_for(depth)) return 0;
    FileHandle *f = file_open(path, "wb");
    if (!f) return 0;
    const bool ok = write_fpg(f, lib, limit, depth, palette);
    file_close(f);
    return ok ? 1 : 0;
}
