// WebP images (see webp.h). The file is read whole and decoded as BGRA
// straight into the graph's rows.
#include "assets/webp.h"

#include <SDL.h>
#include <webp/decode.h>

#include <cstdlib>

#include "assets/asset_file.h"
#include "graphics/bitmap.h"

// Reads a WebP file into a 32-bit graph in three steps. gr_load_webp calls gr_read_webp and
// registers the result, gr_read_webp owns the file buffer and frees it whether or not decoding
// worked, and decode turns the bytes into pixels. A null graph means failure at each step and
// becomes code 0 at the end.
static Graph *decode(const char *path, const uint8_t *data, int size) {
    int width = 0, height = 0;
    if (!WebPGetInfo(data, (size_t)size, &width, &height)) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Error reading info from '%s'\n", path);
        return nullptr;
    }
    // Tested before the bitmap is made, so a header with huge dimensions costs no allocation; the
    // cast makes the product 64-bit.
    if ((int64_t)width * height * 4 > gr_asset_plausible_bytes(size)) {
        gr_asset_error("Could not load WebP", path, "image size larger than the file can hold");
        return nullptr;
    }
    Graph *g = bitmap_new(0, width, height, 32);
    if (!g) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Could not create bitmap for reading '%s'\n", path);
        return nullptr;
    }
    // The graph's own pitch is the row stride, as rows may be wider than width * 4 bytes.
    if (!WebPDecodeBGRAInto(data, (size_t)size, (uint8_t *)g->data, (size_t)g->pitch * g->height, (int)g->pitch)) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Could not decode bitmap for '%s'\n", path);
        bitmap_destroy(g);
        return nullptr;
    }
    g->texture_stale = 1;
    return g;
}

Graph *gr_read_webp(const char *path) {
    int size = 0;
    uint8_t *data = gr_asset_read_whole(path, &size);
    if (!data) return nullptr;
    Graph *g = decode(path, data, size);
    free(data);
    return g;
}

int gr_load_webp(const char *path) {
    Graph *g = gr_read_webp(path);
    return g ? gr_asset_register(g) : 0;
}
