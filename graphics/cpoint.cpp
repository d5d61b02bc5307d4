// Control points and the opacity analysis of graphs.
#include <cstdlib>

#include "graphics/bitmap.h"
#include "graphics/pixel_format.h"

// Grows the point array to `count` entries, the new ones undefined.
static bool cpoints_grow(Graph *g, uint32_t count) {
    if (count <= g->cpoint_count) return true;
    ControlPoint *p = (ControlPoint *)realloc(g->cpoints, count * sizeof(ControlPoint));
    // A failed realloc leaves the old array in place, so the graph keeps its points and count.
    if (!p) return false;
    // Setting index 5 on a graph with two points makes 2..5 undefined first; the caller then fills
    // in 5.
    for (uint32_t i = g->cpoint_count; i < count; i++) p[i] = {CPOINT_UNDEFINED, CPOINT_UNDEFINED};
    g->cpoints = p;
    g->cpoint_count = count;
    return true;
}

// Appends by setting the index just past the end. The answer is 1 or 0, not the new index.
int bitmap_add_cpoint(Graph *g, int x, int y) {
    if (!g) return 0;
    return bitmap_set_cpoint(g, (int)g->cpoint_count, x, y);
}

int bitmap_set_cpoint(Graph *g, int index, int x, int y) {
    if (!g || index < 0 || index > 0xffff || !cpoints_grow(g, (uint32_t)index + 1)) return 0;
    g->cpoints[index] = {(int16_t)x, (int16_t)y};
    // Point 0 is the centre that bitmap_get_center reports, so moving it counts as a change to the
    // graph.
    if (index == 0) g->modified = GRAPH_CHANGED;
    return 1;
}

void bitmap_get_center(const Graph *g, int *cx, int *cy) {
    // Both coordinates must be undefined for the fallback to apply. The halves round down: a 5 by
    // 4 graph has its centre at (2, 2).
    if (g->cpoint_count && !(g->cpoints[0].x == CPOINT_UNDEFINED && g->cpoints[0].y == CPOINT_UNDEFINED)) {
        *cx = g->cpoints[0].x, *cy = g->cpoints[0].y;
    } else {
        *cx = (int)(g->width / 2), *cy = (int)(g->height / 2);
    }
}

// Scans rows until both a transparent and a solid pixel were seen. A pixel
// counts as solid when `solid(v)`; only 0 is transparent.
template <class T, class Solid>
static void scan_opacity(const Graph *g, Solid solid, bool *clear, bool *opaque) {
    // The early exit is tested between rows; a row once started is read to its end.
    for (uint32_t y = 0; y < g->height && !(*clear && *opaque); y++) {
        const T *row = (const T *)((const uint8_t *)g->data + (size_t)y * g->pitch);
        bool row_clear = false, row_opaque = false;
        for (uint32_t x = 0; x < g->width; x++) {
            row_clear |= row[x] == 0;
            row_opaque |= solid(row[x]);
        }
        *clear |= row_clear, *opaque |= row_opaque;
    }
}

void bitmap_analyze(Graph *g) {
    if (!g) return;
    // Done before the data test, so it also applies to a graph without a pixel buffer.
    if (g->modified == GRAPH_PIXELS_WRITTEN) g->modified = GRAPH_CHANGED;
    g->info &= ~GI_NOCOLORKEY;
    if (!g->data) return;
    bool clear = false, opaque = false;
    switch (g->format->depth) {
    case 8: scan_opacity<uint8_t>(g, [](uint8_t v) { return v != 0; }, &clear, &opaque); break;
    case 16: scan_opacity<uint16_t>(g, [](uint16_t v) { return v != 0; }, &clear, &opaque); break;
    // A 32-bit pixel with alpha 0 but some colour, such as 0x00123456, counts as neither
    // transparent nor solid.
    case 32: scan_opacity<uint32_t>(g, [](uint32_t v) { return v > 0x00ffffffu; }, &clear, &opaque); break;
    default: return;
    }
    // Requiring a solid pixel keeps the bit off for graphs with no pixels, or with only such
    // colour-without-alpha ones.
    if (!clear && opaque) g->info |= GI_NOCOLORKEY;
}
