// Reading PNG images through the file layer (see png.h).
//
// libpng reports errors by long-jumping back to the setjmp in decode();
// everything between holds only plain data (no destructors are skipped),
// and every allocation is owned by the PngRead record, released afterwards.
#include <png.h>
#include <SDL.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "assets/asset_file.h"
#include "assets/png.h"
#include "files/file.h"
#include "graphics/bitmap.h"
#include "graphics/palette.h"
#include "graphics/pixel_format.h"

namespace {

// The most raw bytes deflate can expand one compressed byte into, rounded up.
constexpr int64_t DEFLATE_MAX_RATIO = 1032;

struct PngRead {
    FileHandle *f;
    const char *path;
    int64_t file_bytes;
    png_structp png;
    png_infop info;
    Graph *graph;
    uint8_t *buffer;       // the whole decoded image, for 16-bit graphs
    png_bytep *rows;
    const char *why;       // set for damaged files worth a log line
    char why_text[ASSET_WHY_SIZE];   // room for a why naming offsets
};

void read_callback(png_structp png, png_bytep data, png_size_t length) {
    PngRead *r = (PngRead *)png_get_io_ptr(png);
    const int64_t start = file_pos(r->f);
    if (file_read(r->f, data, (int)length) != (int)length)
        png_error(png, gr_asset_truncated(r->why_text, "file", r->f, start, (int64_t)length));
}

void error_callback(png_structp png, png_const_charp message) {
    PngRead *r = (PngRead *)png_get_error_ptr(png);
    r->why = message;
    png_longjmp(png, 1);
}

void warning_callback(png_structp, png_const_charp) {}

int screen_depth_class() { return gr_screen_format()->depth == 16 ? 16 : 32; }

// Sets the transformations and answers the graph depth for the header.
int prepare(PngRead *r, png_uint_32 width, png_uint_32 height) {
    png_structp png = r->png;
    const int bit_depth = png_get_bit_depth(png, r->info);
    const int colour = png_get_color_type(png, r->info);
    png_set_interlace_handling(png);
    if (bit_depth == 16) png_set_strip_16(png);
    int depth;
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        if (bit_depth < 8) png_set_packing(png);
        depth = 8;
    } else if (colour == PNG_COLOR_TYPE_GRAY) {
        if (bit_depth == 2 || bit_depth == 4) png_set_expand_gray_1_2_4_to_8(png);
        depth = bit_depth == 1 ? 1 : 8;
    } else {
        if (colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        if (colour == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        png_set_bgr(png);
        depth = screen_depth_class();
    }
    png_read_update_info(png, r->info);
    // Each row inflates from at least its filter byte and one sample per pixel.
    const int64_t raw = (int64_t)height * (((int64_t)width * bit_depth + 7) / 8 + 1);
    if (raw > r->file_bytes * DEFLATE_MAX_RATIO + 4096) png_error(png, "image size larger than the file can hold");
    return depth;
}

void set_palette(PngRead *r, int colour) {
    uint8_t rgb[768] = {0};
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(r->png, r->info, &entries, &count);
        for (int i = 0; i < count && i < 256; i++) {
            rgb[3 * i] = entries[i].red;
            rgb[3 * i + 1] = entries[i].green;
            rgb[3 * i + 2] = entries[i].blue;
        }
    } else {
        for (int i = 0; i < 256; i++) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = (uint8_t)i;
    }
    Palette *p = pal_new_rgb(rgb);
    if (!p) png_error(r->png, "no memory for the palette");
    r->graph->format->palette = p;
    if (colour == PNG_COLOR_TYPE_PALETTE) gr_asset_offer_system_palette(p);
}

// RGB565 of a decoded ARGB word; transparent below alpha 128, never 0 when opaque.
uint16_t to_rgb565(uint32_t w) {
    if ((w >> 24) < 128) return 0;
    const uint16_t c = (uint16_t)(((w >> 8) & 0xf800) | ((w >> 5) & 0x07e0) | ((w >> 3) & 0x001f));
    return c ? c : 1;
}

void convert_to_16(PngRead *r) {
    Graph *g = r->graph;
    for (uint32_t y = 0; y < g->height; y++) {
        const uint32_t *src = (const uint32_t *)(r->buffer + (size_t)y * g->width * 4);
        uint16_t *dst = (uint16_t *)((uint8_t *)g->data + (size_t)y * g->pitch);
        for (uint32_t x = 0; x < g->width; x++) dst[x] = to_rgb565(src[x]);
    }
}

// Decodes the image into r->graph; false on any libpng error.
bool decode(PngRead *r) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_read_info(r->png, r->info);
    const png_uint_32 width = png_get_image_width(r->png, r->info);
    const png_uint_32 height = png_get_image_height(r->png, r->info);
    const int colour = png_get_color_type(r->png, r->info);
    const int depth = prepare(r, width, height);
    r->graph = bitmap_new(0, (int)width, (int)height, depth);
    if (!r->graph) png_error(r->png, "image too large");
    if (depth == 8) set_palette(r, colour);
    r->rows = (png_bytep *)malloc(sizeof(png_bytep) * height);
    if (!r->rows) png_error(r->png, "no memory for the row table");
    const bool to16 = depth == 16;
    if (to16 && !(r->buffer = (uint8_t *)malloc((size_t)width * 4 * height)))
        png_error(r->png, "no memory for the image");
    for (png_uint_32 y = 0; y < height; y++)
        r->rows[y] = to16 ? r->buffer + (size_t)y * width * 4 : (uint8_t *)r->graph->data + (size_t)y * r->graph->pitch;
    png_read_image(r->png, r->rows);
    if (to16) convert_to_16(r);
    return true;
}

// libpng's end-of-image check; its errors are ignored.
void finish(PngRead *r) {
    if (setjmp(png_jmpbuf(r->png))) return;
    png_read_end(r->png, nullptr);
}

}  // namespace

Graph *gr_read_png(const char *path) {
    FileHandle *f = file_open(path, "rb");
    if (!f) {
        gr_asset_open_error("Could not load PNG", path);
        return nullptr;
    }
    PngRead r = {f, path, file_size(f), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}};
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, error_callback, warning_callback);
    if (r.png) r.info = png_create_info_struct(r.png);
    bool ok = false;
    if (r.info) {
        png_set_read_fn(r.png, &r, read_callback);
        ok = decode(&r);
        if (ok) finish(&r);
    }
    png_destroy_read_struct(r.png ? &r.png : nullptr, r.info ? &r.info : nullptr, nullptr);
    free(r.rows);
    free(r.buffer);
    file_close(f);
    if (!ok) {
        if (r.why) gr_asset_error("Could not load PNG", path, r.why);
        bitmap_destroy(r.graph);
        return nullptr;
    }
    r.graph->texture_stale = 1;
    r.graph->modified = GRAPH_CHANGED;
    return r.graph;
}

int gr_load_png(const char *path) {
    Graph *g = gr_read_png(path);
    return g ? gr_asset_register(g) : 0;
}
