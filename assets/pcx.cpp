// PCX images (see pcx.h): 128-byte header, run-length lines of
// bytes-per-line bytes, optional palette after a marker byte 12.
#include "assets/pcx.h"

#include <cstring>

#include "assets/asset_file.h"
#include "files/file.h"
#include "graphics/bitmap.h"
#include "graphics/palette.h"
#include "graphics/pixel_format.h"

namespace {

constexpr int PCX_HEADER_SIZE = 128;
constexpr int PCX_PALETTE_MARKER = 12;
// One run (two bytes) yields at most 63 pixels.
constexpr int64_t PCX_MAX_RATIO = 32;

int16_t s16(const uint8_t *p) { return (int16_t)(p[0] | p[1] << 8); }

// Buffered byte reader over the file; keeps its state per call.
struct ByteReader {
    FileHandle *f;
    uint8_t buffer[4096];
    int pos, len;

    bool next(uint8_t *b) {
        if (pos == len) {
            len = file_read(f, buffer, sizeof buffer);
            pos = 0;
            if (len <= 0) return len = 0, false;
        }
        *b = buffer[pos++];
        return true;
    }
    // Reads n bytes; false when fewer arrive.
    bool take(uint8_t *out, int n) {
        for (int i = 0; i < n; i++)
            if (!next(out + i)) return false;
        return true;
    }
};

// Decodes the lines into the graph; false when the file ends early.
bool decode(ByteReader &in, Graph *g, int bytes_per_line) {
    for (uint32_t y = 0; y < g->height; y++) {
        uint8_t *row = (uint8_t *)g->data + (size_t)y * g->pitch;
        int x = 0;
        while (x < bytes_per_line) {
            uint8_t b, value;
            if (!in.next(&b)) return false;
            int count = 1;
            value = b;
            if (b >= 192) {
                count = b & 63;
                if (!in.next(&value)) return false;
            }
            for (; count > 0 && x < bytes_per_line; count--, x++)
                if (x < (int)g->width) row[x] = value;
        }
    }
    return true;
}

void read_palette(ByteReader &in, Graph *g) {
    uint8_t marker, rgb[768];
    if (!in.next(&marker) || marker != PCX_PALETTE_MARKER || !in.take(rgb, sizeof rgb)) return;
    Palette *p = pal_new_rgb(rgb);
    g->format->palette = p;
    gr_asset_offer_system_palette(p);
}

// The image of an open PCX file, or none (the reason in *why, which may
// point into `text`).
Graph *read_pcx(FileHandle *f, const char **why, char (&text)[ASSET_WHY_SIZE]) {
    uint8_t h[PCX_HEADER_SIZE];
    if (file_read(f, h, sizeof h) != (int)sizeof h) {
        *why = gr_asset_truncated(text, "header", f, 0, PCX_HEADER_SIZE);
        return nullptr;
    }
    const int width = s16(h + 8) - s16(h + 4) + 1, height = s16(h + 10) - s16(h + 6) + 1;
    const int bytes_per_line = s16(h + 66);
    *why = "only 8-bit single-plane images are supported";
    if (h[3] != 8 || h[65] > 1 || width > bytes_per_line) return nullptr;
    *why = "bad size";
    if (width <= 0 || height <= 0 ||
        (int64_t)bytes_per_line * height > gr_asset_remaining(f) * PCX_MAX_RATIO)
        return nullptr;
    Graph *g = bitmap_new(0, width, height, 8);
    if (!g) return nullptr;
    ByteReader in = {f, {}, 0, 0};
    if (!decode(in, g, bytes_per_line)) {
        *why = gr_asset_truncated(text, "pixels", f, PCX_HEADER_SIZE, 0);
        return bitmap_destroy(g), nullptr;
    }
    read_palette(in, g);
    return g;
}

}  // namespace

Graph *gr_read_pcx(const char *path) {
    FileHandle *f = file_open(path, "rb");
    if (!f) {
        gr_asset_open_error("Could not load PCX", path);
        return nullptr;
    }
    const char *why;
    char why_text[ASSET_WHY_SIZE];
    Graph *g = read_pcx(f, &why, why_text);
    file_close(f);
    if (!g) {
        gr_asset_error("Could not load PCX", path, why);
        return nullptr;
    }
    g->texture_stale = 1;
    g->modified = GRAPH_UNCHANGED;
    bitmap_analyze(g);
    return g;
}

int gr_load_pcx(const char *path) {
    Graph *g = gr_read_pcx(path);
    return g ? gr_asset_register(g) : 0;
}
