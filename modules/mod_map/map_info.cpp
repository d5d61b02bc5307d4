// mod_map: graph information, colour modulation and control points.
#include <SDL.h>

#include <cstdint>

#include "core/vm_access.h"
#include "graphics/bitmap.h"
#include "graphics/grlib.h"
#include "graphics/pixel_format.h"
#include "graphics/texture.h"
#include "modules/mod_map/mod_map.h"

namespace {

// The values run from 0 to 5 and are compared with the number a program passes, so their order is
// part of the script interface.
enum { G_WIDTH, G_HEIGHT, G_CENTER_X, G_CENTER_Y, G_PITCH, G_DEPTH };

// Point 0 when it is set and its x is defined, else the graph's middle.
void centre(const Graph *g, int *cx, int *cy) {
    // Halves round down: a 65 by 33 graph without a centre point has its middle at (32, 16).
    if (g->cpoint_count > 0 && g->cpoints[0].x != CPOINT_UNDEFINED) {
        *cx = g->cpoints[0].x;
        *cy = g->cpoints[0].y;
    } else {
        *cx = (int)g->width / 2;
        *cy = (int)g->height / 2;
    }
}

int info_of(const Graph *g, int info) {
    int cx, cy;
    centre(g, &cx, &cy);
    switch (info) {
    case G_WIDTH: return (int)g->width;
    case G_HEIGHT: return (int)g->height;
    case G_CENTER_X: return cx;
    case G_CENTER_Y: return cy;
    case G_PITCH: return (int)g->pitch;
    // A graph without a pixel format reports depth 0.
    case G_DEPTH: return g->format ? g->format->depth : 0;
    // An unknown selector gives 1, whereas a missing graph makes modmap_map_info return 0.
    default: return 1;
    }
}

// Stores a 32-bit value at a program address; false when it is not valid.
bool store(int addr, int value) { return vm_store<int32_t>((uint32_t)addr, value); }

}  // namespace

int modmap_map_info_set(Instance *, int *params) {
    Graph *g = bitmap_get(params[0], params[1]);
    if (!g) return 0;
    int cx, cy;
    centre(g, &cx, &cy);
    // Only the centre can be changed, one coordinate at a time, with the other kept from centre().
    // Setting x to 10 on a 100 by 50 graph without a centre point stores (10, 25). Other selectors
    // change nothing and still return 1.
    if (params[2] == G_CENTER_X) bitmap_set_cpoint(g, 0, params[3], cy);
    else if (params[2] == G_CENTER_Y) bitmap_set_cpoint(g, 0, cx, params[3]);
    return 1;
}

int modmap_map_info(Instance *, int *params) {
    Graph *g = bitmap_get(params[0], params[1]);
    return g ? info_of(g, params[2]) : 0;
}

int modmap_map_colormod_set(Instance *, int *params) {
    Graph *g = bitmap_get(params[0], params[1]);
    if (!g || !g->format || g->format->depth < 16 || !g->data) return 0;
    // The texture has to be ready before g->texture is passed to SDL below.
    if (!bitmap_texture_ready(g)) return 0;
    // SDL returns 0 on success, so the comparison turns that into 1 for the script. The casts keep
    // the low 8 bits of each channel: 256 becomes 0.
    return SDL_SetTextureColorMod(g->texture, (Uint8)params[2], (Uint8)params[3], (Uint8)params[4]) == 0;
}

int modmap_point_get(Instance *, int *params) {
    Graph *g = bitmap_get(params[0], params[1]);
    const int n = params[2];
    // Both addresses are checked before anything is stored, so a bad second one cannot leave x
    // written without y.
    if (!g || n < 0 || !vm_valid((uint32_t)params[3], 4) || !vm_valid((uint32_t)params[4], 4))
        return 0;
    // Point 0 has a fallback, so asking for it succeeds even on a graph with no points. Higher
    // numbers have none and must exist.
    if (n == 0 && (g->cpoint_count == 0 || g->cpoints[0].x == CPOINT_UNDEFINED)) {
        store(params[3], (int)g->width / 2);
        store(params[4], (int)g->height / 2);
        return 1;
    }
    // n is known not to be negative here, so the cast leaves its value unchanged.
    if ((uint32_t)n >= g->cpoint_count) return 0;
    const ControlPoint p = g->cpoints[n];
    // A point counts as unset only when both coordinates are undefined; point 0 with an undefined
    // x has already been answered above.
    if (p.x == CPOINT_UNDEFINED && p.y == CPOINT_UNDEFINED) return 0;
    store(params[3], p.x);
    store(params[4], p.y);
    return 1;
}

int modmap_point_set(Instance *, int *params) {
    Graph *g = bitmap_get(params[0], params[1]);
    // Point numbers run from 0 to 999; anything else is refused before the graph's points are
    // touched.
    if (!g || params[2] < 0 || params[2] > 999) return -1;
    return bitmap_set_cpoint(g, params[2], params[3], params[4]);
}

int modmap_center_set(Instance *, int *params) {
    Graph *g = bitmap_get(params[0], params[1]);
    if (!g) return -1;
    // Equivalent to modmap_point_set with point 0, the point that centre() prefers over the
    // graph's middle.
    return bitmap_set_cpoint(g, 0, params[2], params[3]);
}
