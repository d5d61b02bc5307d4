// Writing graphs as PNG files (see png.h). The file is created with stdio,
// so it is never gzip-compressed. libpng's long jumps land in encode(),
// whose frame holds only plain data.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assets/asset_file.h"
#include "assets/png.h"
#include "graphics/bitmap.h"
#include "graphics/pixel_format.h"

namespace {

// Turns a graph into a PNG: 1-bit rows and 8-bit rows with their palette go to libpng straight
// from the graph's memory, while 16- and 32-bit pixels are first converted into a separate RGBA
// image. The record lives in gr_save_png and carries what is allocated along the way, so encode
// can stop at any step, by a return or a long jump, and gr_save_png still releases it. prepare
// must finish before the first write, since it sets the header and the row table that the writes
// use.
struct PngWrite {
    const Graph *graph;
    png_structp png;
    png_infop info;
    png_bytep *rows;
    uint8_t *rgba;     // the converted image of 16- and 32-bit graphs
};

uint8_t *graph_row(const Graph *g, uint32_t y) { return (uint8_t *)g->data + (size_t)y * g->pitch; }

// Each channel is shifted up to 8 bits with its low bits left zero, so white 0xFFFF becomes 248,
// 252, 248. A zero word becomes fully transparent, unless GI_NOCOLORKEY is set: then it is opaque
// black.
void rgba_from_16(const Graph *g, uint8_t *out) {
    const bool keyed = !(g->info & GI_NOCOLORKEY);
    for (uint32_t y = 0; y < g->height; y++) {
        const uint16_t *src = (const uint16_t *)graph_row(g, y);
        for (uint32_t x = 0; x < g->width; x++, out += 4) {
            const uint16_t w = src[x];
            if (w == 0 && keyed) {
                memset(out, 0, 4);
                continue;
            }
            out[0] = (uint8_t)((w >> 11) << 3);
            out[1] = (uint8_t)(((w >> 5) & 63) << 2);
            out[2] = (uint8_t)((w & 31) << 3);
            out[3] = 255;
        }
    }
}

// Alpha moves from the top byte of the word to the last byte of the pixel: 0x80FF2010 is stored as
// FF 20 10 80.
void rgba_from_32(const Graph *g, uint8_t *out) {
    for (uint32_t y = 0; y < g->height; y++) {
        const uint32_t *src = (const uint32_t *)graph_row(g, y);
        for (uint32_t x = 0; x < g->width; x++, out += 4) {
            const uint32_t w = src[x];
            out[0] = (uint8_t)(w >> 16);
            out[1] = (uint8_t)(w >> 8);
            out[2] = (uint8_t)w;
            out[3] = (uint8_t)(w >> 24);
        }
    }
}

// png_set_PLTE checks the entry count against the header's colour type and bit depth, so
// png_set_IHDR has to run first.
void set_palette(PngWrite *w) {
    const uint8_t *rgb = gr_asset_palette_rgb(w->graph);
    png_color entries[256];
    for (int i = 0; i < 256; i++) entries[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    png_set_PLTE(w->png, w->info, entries, 256);
    if (!(w->graph->info & GI_NOCOLORKEY)) {
        png_byte alpha = 1;
        png_set_tRNS(w->png, w->info, &alpha, 1, nullptr);
    }
}

// Sets the header and the row pointers for the graph's depth.
bool prepare(PngWrite *w) {
    const Graph *g = w->graph;
    const int depth = g->format->depth;
    const int type = depth == 1 ? PNG_COLOR_TYPE_GRAY : depth == 8 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA;
    png_set_IHDR(w->png, w->info, g->width, g->height, depth == 1 ? 1 : 8, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (depth == 8) set_palette(w);
    if (depth >= 16) {
        w->rgba = (uint8_t *)malloc((size_t)g->width * 4 * g->height);
        if (!w->rgba) return false;
        depth == 16 ? rgba_from_16(g, w->rgba) : rgba_from_32(g, w->rgba);
    }
    // Graph rows lie pitch bytes apart, converted rows exactly width x 4.
    for (uint32_t y = 0; y < g->height; y++)
        w->rows[y] = w->rgba ? w->rgba + (size_t)y * g->width * 4 : graph_row(g, y);
    return true;
}

bool encode(PngWrite *w, FILE *fp) {
    // The buffers hang on *w, which belongs to the caller's frame, so their pointers survive the
    // jump.
    if (setjmp(png_jmpbuf(w->png))) return false;
    png_init_io(w->png, fp);
    if (!prepare(w)) return false;
    png_write_info(w->png, w->info);
    png_write_image(w->png, w->rows);
    png_write_end(w->png, w->info);
    return true;
}

}  // namespace

int gr_save_png(const Graph *g, const char *path) {
    if (!g || !path || !g->data) return 0;
    const int depth = g->format->depth;
    if (depth != 1 && depth != 8 && depth != 16 && depth != 32) return 0;
    FILE *fp = fopen(path, "wb");
    if (!fp) return 0;
    PngWrite w = {g, nullptr, nullptr, (png_bytep *)malloc(sizeof(png_bytep) * g->height), nullptr};
    bool ok = false;
    if (w.rows) w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (w.png) w.info = png_create_info_struct(w.png);
    if (w.info) ok = encode(&w, fp);
    png_destroy_write_struct(w.png ? &w.png : nullptr, w.info ? &w.info : nullptr);
    free(w.rows);
    free(w.rgba);
    // Buffered bytes may reach the disk only in fclose, so a full disk can first show here.
    if (fclose(fp) != 0) ok = false;
    if (!ok) remove(path);  // no half-written image is left behind
    return ok ? 1 : 0;
}
