// mod_draw: single pixels. A missing graph (the background included) reads
// -1 and writes nothing.
#include "modules/mod_draw/mod_draw_pixel.h"

#include <cstdint>

#include "assets/pixel.h"
#include "graphics/grlib.h"

// Reads or writes one pixel per call, either in the background or in a graph looked up by its file
// and graph numbers.
int moddraw_put_pixel(Instance *, int *p) {
    if (background) gr_put_pixel(background, p[0], p[1], (uint32_t)p[2]);
    return 1;
}

int moddraw_get_pixel(Instance *, int *p) {
    return background ? gr_get_pixel(background, p[0], p[1]) : -1;
}

int moddraw_map_get_pixel(Instance *, int *p) {
    Graph *g = bitmap_get(p[0], p[1]);
    return g ? gr_get_pixel(g, p[2], p[3]) : -1;
}

int moddraw_map_put_pixel(Instance *, int *p) {
    Graph *g = bitmap_get(p[0], p[1]);
    // Answers 0 here, whereas moddraw_put_pixel answers 1 even without a background.
    if (!g) return 0;
    gr_put_pixel(g, p[2], p[3], (uint32_t)p[4]);
    return 1;
}
