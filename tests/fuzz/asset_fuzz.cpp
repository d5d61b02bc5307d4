// Fuzz target: the asset loaders (FPG, MAP, PAL, PCX, PNG, JPEG, WebP) over
// arbitrary bytes.
//
// The first byte picks the loader; the rest is written to a file in a work
// folder of our own and loaded through the file layer. After each input the
// graphics core and every palette are released, so each input runs against
// the same state.
#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "assets/fpg.h"
#include "assets/jpeg.h"
#include "assets/map.h"
#include "assets/pal.h"
#include "assets/pcx.h"
#include "assets/png.h"
#include "assets/webp.h"
#include "graphics/grbase.h"
#include "graphics/palette.h"
#include "tests/fuzz/fuzz_work_dir.h"

namespace {

void init_once() {
    static bool done = false;
    if (done) return;
    done = true;
    fuzz::enter_work_dir("orv_asset_fuzz_", "in");
}

int load_pal(const char *path) {
    Palette *p = gr_load_pal(path);
    pal_destroy(p);
    return p != nullptr;
}

int (*const LOADERS[])(const char *) = {gr_load_fpg, gr_load_map, load_pal,    gr_load_pcx,
                                        gr_load_png, gr_load_jpg, gr_load_webp};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    init_once();
    if (size < 1) return 0;
    fuzz::InWorkDir here;
    if (!here || !fuzz::write_work_file(data + 1, size - 1)) return 0;
    gr_core_init();
    LOADERS[data[0] % (sizeof LOADERS / sizeof LOADERS[0])]("in");
    gr_core_finalize();
    while (first_palette) pal_destroy(first_palette);
    return 0;
}
