// Fuzz target: the font loaders (FNT/FNX, BDF, TrueType) over arbitrary
// bytes, and text measured and drawn with every font that loads.
//
// The first byte picks the loader; the rest is written to a file in a work
// folder of our own and loaded through the file layer. Each loaded font is
// measured, drawn into a small 32-bit graph and destroyed again, so each
// input runs against the same state.
#include <cstdint>
#include <cstring>

#include "assets/font.h"
#include "assets/text.h"
#include "graphics/bitmap.h"
#include "graphics/grbase.h"
#include "tests/fuzz/fuzz_work_dir.h"

namespace {

void init_once() {
    static bool done = false;
    if (done) return;
    done = true;
    fuzz::enter_work_dir("orv_font_fuzz_", "in");
    gr_core_init();
    gr_font_init();
}

int (*const LOADERS[])(const char *) = {gr_font_load, gr_load_bdf, gr_font_ttf_load};

// Every byte value once, and a few words, so that every glyph is used.
void exercise(int font) {
    char all[256];
    for (int i = 0; i < 255; i++) all[i] = (char)(i + 1);
    all[255] = 0;
    for (const char *s : {(const char *)all, "Ag jy", " "}) {
        gr_text_width(font, s);
        gr_text_widthn(font, s, 3);
        gr_text_height(font, s);
        gr_text_baseline_y(font, s);
    }
    Graph *g = bitmap_new(0, 64, 32, 32);
    if (!g) return;
    memset(g->data, 0, (size_t)g->pitch * g->height);
    gr_text_put(g, nullptr, font, 2, 3, all);
    gr_text_put(g, nullptr, font, -40, 20, "Ag jy");
    bitmap_destroy(g);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    init_once();
    if (size < 1) return 0;
    fuzz::InWorkDir here;
    if (!here || !fuzz::write_work_file(data + 1, size - 1)) return 0;
    const int font = LOADERS[data[0] % (sizeof LOADERS / sizeof LOADERS[0])]("in");
    if (font > 0) {
        if (gr_font_get(font) && gr_font_get(font)->type == FONT_TRUETYPE) gr_font_ttf_set_size(font, 1 + data[0] % 40);
        exercise(font);
        gr_font_destroy(font);
    }
    return 0;
}
