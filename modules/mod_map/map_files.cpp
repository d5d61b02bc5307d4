// mod_map: loading and saving graphs, libraries and images. Each function
// takes the path string (releasing it), calls the loader or saver of
// assets/ and returns its result; the "SP" forms hand the loader to the
// background loader, which stores -2 and then the result at the address.
#include <SDL.h>

#include <cstring>

#include "assets/asset_file.h"
#include "assets/fpg.h"
#include "assets/jpeg.h"
#include "assets/map.h"
#include "assets/pcx.h"
#include "assets/png.h"
#include "assets/webp.h"
#include "core/bgload.h"
#include "core/string_pool.h"
#include "files/file.h"
#include "graphics/grlib.h"
#include "modules/mod_map/mod_map.h"
#include "modules/native_args.h"

namespace {

using Loader = int (*)(const char *);

// Runs a path loader on the string parameter and releases the string.
int load_with(Loader loader, int path_id) {
    return loader(StringArg(path_id).text());
}

// Saves the graph (file, code) with a graph saver; releases the path.
int save_graph(int (*saver)(const Graph *, const char *), int file, int code, int path_id) {
    const StringArg path(path_id);
    const Graph *g = bitmap_get(file, code);
    return g && path.get() ? saver(g, path.get()) : 0;
}

// The loader for a file's first 12 bytes, or none: JPEG, PNG, WebP, MAP.
Loader detect(const uint8_t head[12], int got) {
    if (got >= 2 && head[0] == 0xff && head[1] == 0xd8) return gr_load_jpg;
    if (got >= 4 && memcmp(head, "\x89PNG", 4) == 0) return gr_load_png;
    if (got >= 12 && memcmp(head + 8, "WEBP", 4) == 0) return gr_load_webp;
    if (got >= 3 && head[0] == 'm' &&
        (memcmp(head + 1, "01", 2) == 0 || memcmp(head + 1, "16", 2) == 0 || memcmp(head + 1, "32", 2) == 0 ||
         memcmp(head + 1, "ap", 2) == 0))
        return gr_load_map;
    return nullptr;
}

int image_load(const char *path) {
    FileHandle *f = file_open(path, "rb");
    if (!f) {
        gr_asset_open_error("Could not load image", path);
        return -1;
    }
    uint8_t head[12] = {0};
    const int got = file_read(f, head, sizeof head);
    file_close(f);
    Loader loader = detect(head, got);
    if (!loader) gr_asset_error("Could not load image", path, "not a PNG, JPEG, WebP or MAP file");
    return loader ? loader(path) : -1;
}

}  // namespace

int modmap_map_load(Instance *, int *params) { return load_with(gr_load_map, params[0]); }
int modmap_map_load_bg(Instance *, int *params) { return bgload(gr_load_map, params); }
int modmap_map_save(Instance *, int *params) { return save_graph(gr_save_map, params[0], params[1], params[2]); }

int modmap_fpg_load(Instance *, int *params) { return load_with(gr_load_fpg, params[0]); }
int modmap_fpg_load_bg(Instance *, int *params) { return bgload(gr_load_fpg, params); }

int modmap_fpg_save(Instance *, int *params) {
    const StringArg path(params[1]);
    const int result = path.get() ? gr_save_fpg(params[0], path.get()) : 0;
    return result;
}

int modmap_png_load(Instance *, int *params) { return load_with(gr_load_png, params[0]); }
int modmap_png_load_bg(Instance *, int *params) { return bgload(gr_load_png, params); }
int modmap_jpg_load(Instance *, int *params) { return load_with(gr_load_jpg, params[0]); }
int modmap_jpg_load_bg(Instance *, int *params) { return bgload(gr_load_jpg, params); }
int modmap_webp_load(Instance *, int *params) { return load_with(gr_load_webp, params[0]); }
int modmap_webp_load_bg(Instance *, int *params) { return bgload(gr_load_webp, params); }
int modmap_pcx_load(Instance *, int *params) { return load_with(gr_load_pcx, params[0]); }
int modmap_pcx_load_bg(Instance *, int *params) { return bgload(gr_load_pcx, params); }
int modmap_image_load(Instance *, int *params) { return load_with(image_load, params[0]); }
int modmap_png_save(Instance *, int *params) { return save_graph(gr_save_png, params[0], params[1], params[2]); }
