// mod_screen: regions, drawing into the background graph and capturing the
// screen. Drawing functions answer 0 for a missing graph, a bad region or
// while there is no background yet (no video mode): nothing ever draws
// through a missing destination.
#include "modules/mod_screen/mod_screen.h"

#include "core/fixup.h"
#include "graphics/bitmap.h"
#include "graphics/blit.h"
#include "graphics/clear.h"
#include "graphics/grlib.h"
#include "graphics/region.h"
#include "modules/modules.h"
#include "render/instance_draw.h"
#include "render/scroll.h"

int modscreen_region_define(Instance *, int *p) {
    region_define(p[0], p[1], p[2], p[3], p[4]);
    return p[0];
}

// A local of mod_screen's fixups (0 while unbound).
static int screen_local(Instance *r, int index) {
    return fixup_local<int32_t>(r, mod_screen_locals_fixup[index], 0);
}

// Shifts a scroll instance's box by the program's position (x0, y0) of the
// first started scroll its cnumber selects (cnumber 0 selects all).
static void shift_for_scroll(Instance *r, Region *box) {
    const int cnumber = screen_local(r, 1);
    for (int i = 0; i < SCROLL_COUNT; i++) {
        ScrollVars v;
        if (!scroll_vars_load(i, &v) || !v.reserved[0] || !scroll_get(i) || (cnumber && !(cnumber & (1 << i))))
            continue;
        box->x -= v.x0, box->x2 -= v.x0;
        box->y -= v.y0, box->y2 -= v.y0;
        return;
    }
}

int modscreen_region_out(Instance *, int *p) {
    Instance *r = instance_get(p[0]);
    Region *region = region_get(p[1]);
    if (!r || !region) return 0;
    Graph *g = instance_graph(r);
    if (!g) return 0;
    Region box;
    instance_get_bbox(r, g, &box);
    if (screen_local(r, 0) == C_SCROLL) shift_for_scroll(r, &box);
    return region_is_out(region, &box) ? 1 : 0;
}

int modscreen_put(Instance *, int *p) {
    Graph *g = bitmap_get(p[0], p[1]);
    if (!g || !background) return 0;
    gr_blit(background, nullptr, p[2], p[3], 0, 255, 255, 255, g);
    return 1;
}

// (file, graph, x, y, angle, size, flags, region)
int modscreen_xput(Instance *, int *p) {
    Graph *g = bitmap_get(p[0], p[1]);
    Region *clip = region_get(p[7]);
    if (!g || !clip || !background) return 0;
    if (p[4] != 0 || p[5] != 100)
        gr_rotated_blit(background, clip, p[2], p[3], p[6], p[4], p[5], p[5], 255, 255, 255, g);
    else
        gr_blit(background, clip, p[2], p[3], p[6], 255, 255, 255, g);
    return 1;
}

// The graph's rectangle is centred on the background whatever its centre.
int modscreen_screen_put(Instance *, int *p) {
    Graph *g = bitmap_get(p[0], p[1]);
    if (!g || !background) return 0;
    gr_clear(background);
    int cx, cy;
    bitmap_get_center(g, &cx, &cy);
    const int x = (int)background->width / 2 - (int)g->width / 2 + cx;
    const int y = (int)background->height / 2 - (int)g->height / 2 + cy;
    gr_blit(background, nullptr, x, y, B_NOCOLORKEY, 255, 255, 255, g);
    return 1;
}

int modscreen_screen_clear(Instance *, int *) {
    if (background) gr_clear(background);
    return 1;
}

// A new opaque system graph holding the screen's current picture; 0 when
// there is no screen yet or memory runs out.
int modscreen_screen_get(Instance *, int *) {
    Graph *screen_graph = bitmap_get(0, -1);
    if (!screen_graph) return 0;
    Graph *copy = bitmap_clone(screen_graph);
    if (!copy) return 0;
    copy->info = GI_NOCOLORKEY;
    copy->code = bitmap_next_code();
    if (copy->code < 0 || !bitmap_set_cpoint(copy, 0, CPOINT_UNDEFINED, CPOINT_UNDEFINED) ||
        grlib_add_map(0, copy) < 0) {
        bitmap_destroy(copy);
        return 0;
    }
    return copy->code;
}
