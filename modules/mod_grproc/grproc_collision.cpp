// mod_grproc collisions: COLLISION (pixel-exact), COLLISION_BOX and
// COLLISION_CIRCLE against one instance, the next instance of a type, the
// next instance of any type, or the mouse pointer.
//
// Scans resume within one slice of the caller: `id_scan` holds the id of the
// last instance found among all, `context` the id of the next instance of
// the scanned type (0: start from the newest, -1: exhausted), never a native
// pointer. The exec hook clears the scan before every slice.
//
// The tests between two instances are world/collision's; the mouse pixel
// test draws only the pixel under the pointer into a reused 2 x 1 graph.
#include <cstdint>
#include <cstring>

#include "core/fixup.h"
#include "core/sysproc.h"
#include "graphics/bitmap.h"
#include "graphics/blit.h"
#include "graphics/region.h"
#include "modules/mod_grproc/grproc_locals.h"
#include "modules/mod_grproc/mod_grproc.h"
#include "render/instance_draw.h"
#include "render/scroll.h"
#include "world/collision.h"

extern DlVarFixup mod_grproc_globals_fixup[];

namespace {

constexpr int SCREEN_DEPTH = 32;    // the screen is always ARGB8888
constexpr int TARGET_MOUSE = -1;
constexpr int C_SCREEN = 0;
constexpr int CONTEXT_END = -1;
enum { GG_MOUSE_X, GG_MOUSE_Y };

// The mouse pixel test's 2 x 1 graph; the screen's depth never changes, so
// it is made once and kept to the end of the run.
Graph *scratch = nullptr;

using Body = CollisionBody;
using Test = bool (*)(const Body &a, const Body &b);

// Draws the instance's graph into `dest` with its pixel position moved by
// (-ox, -oy): mirror bits, angle and scale only, no tint.
void draw_plain(const void *who, Graph *dest, const Region &clip, int ox, int oy) {
    Instance *r = const_cast<Instance *>(static_cast<const Instance *>(who));
    Graph *g = instance_graph(r);
    if (!g) return;
    const int x = grproc_pixel(r, GL_X) - ox, y = grproc_pixel(r, GL_Y) - oy;
    const int flags = grproc_local(r, GL_FLAGS) & (B_HMIRROR | B_VMIRROR);
    const int angle = grproc_local(r, GL_ANGLE);
    int sx, sy;
    grproc_scale(r, &sx, &sy);
    if (sx == 100 && sy == 100 && angle == 0)
        gr_blit(dest, &clip, x, y, flags, 255, 255, 255, g);
    else
        gr_rotated_blit(dest, &clip, x, y, flags, angle, sx, sy, 255, 255, 255, g);
}

// The instance's box from its collision graph; false when it has none.
bool body_of(Instance *r, Body *out) {
    Graph *g = instance_collision_graph(r);
    if (!g) return false;
    out->draw = draw_plain;
    out->who = r;
    instance_get_bbox(r, g, &out->box);
    return true;
}

// A process that a scan may answer: alive or frozen, in the caller's
// coordinate space, with a collision graph, and passing the test.
bool scan_hit(Instance *me, const Body &mine, Instance *r, Test test) {
    if (r == me) return false;
    const int status = grproc_local(r, GL_STATUS) & ~STATUS_WAITING_MASK;
    if (status != STATUS_RUNNING && status != STATUS_FROZEN) return false;
    if (grproc_local(r, GL_CTYPE) != grproc_local(me, GL_CTYPE)) return false;
    Body other;
    return body_of(r, &other) && test(mine, other);
}

int scan_all(Instance *me, const Body &mine, Test test) {
    grproc_local(me, GL_TYPE_SCAN) = 0;
    const VarInt id_scan = grproc_local(me, GL_ID_SCAN);
    Instance *r = instance_first();
    if (id_scan) {
        Instance *last = grproc_by_id(id_scan);
        if (!last) return 0;
        r = last->next;
    }
    for (; r; r = r->next)
        if (scan_hit(me, mine, r, test)) return id_scan = grproc_local(r, GL_ID);
    return 0;
}

int scan_type(Instance *me, const Body &mine, int type, Test test) {
    grproc_local(me, GL_ID_SCAN) = 0;
    const VarInt context = grproc_local(me, GL_CONTEXT);
    if (grproc_local(me, GL_TYPE_SCAN) != type) {
        context = 0;
        grproc_local(me, GL_TYPE_SCAN) = type;
    }
    Instance *r;
    if (context == 0) {
        r = hashed_by_type ? hashed_by_type[type] : nullptr;
    } else {
        r = context == CONTEXT_END ? nullptr : grproc_by_id(context);
        // The cursor's instance is gone or changed type: the scan is over.
        if (r && LOCWORD(r, LOC_PROCESS_TYPE) != type) r = nullptr;
    }
    for (; r; r = r->next_by_type) {
        if (!scan_hit(me, mine, r, test)) continue;
        context = r->next_by_type ? r->next_by_type->live_id : CONTEXT_END;
        return grproc_local(r, GL_ID);
    }
    context = 0;
    return 0;
}

// The mouse position, false when libmouse's variables are not bound.
bool mouse_position(int *mx, int *my) {
    const uint8_t *px = fixup_global_bytes(mod_grproc_globals_fixup[GG_MOUSE_X], 4);
    const uint8_t *py = fixup_global_bytes(mod_grproc_globals_fixup[GG_MOUSE_Y], 4);
    if (!px || !py) return false;
    *mx = mem_load<int32_t>(px);
    *my = mem_load<int32_t>(py);
    return true;
}

// Whether the caller's graph, moved by (-ox, -oy), covers pixel (0, 0).
bool covers_origin(Instance *me, int ox, int oy) {
    if (!scratch && !(scratch = bitmap_new(0, 2, 1, SCREEN_DEPTH))) return false;
    memset(scratch->data, 0, (size_t)scratch->pitch * scratch->height);
    draw_plain(me, scratch, Region{0, 0, 1, 0}, ox, oy);
    return mem_load<uint32_t>(scratch->data) != 0;
}

enum Kind { PIXEL, BOX, CIRCLE };

bool point_in(const Region &r, int x, int y) { return x >= r.x && x <= r.x2 && y >= r.y && y <= r.y2; }

bool point_near(const Region &b, int x, int y) {
    return collision_distance(x - collision_centre_x(b), y - collision_centre_y(b)) < collision_diameter_sum(b) / 4;
}

// The mouse against the caller in every scroll that shows it: the pointer
// is taken into each scroll's world (its region's corner is the scroll's
// position); the first scroll that gives a hit answers.
int mouse_in_scrolls(Instance *me, const Region &b, Kind kind, int mx, int my) {
    const int cnumber = grproc_local(me, GL_CNUMBER);
    for (int n = 0; n < SCROLL_COUNT; n++) {
        const ScrollState *s = scroll_get(n);
        if (!s || !s->active || !s->region || (cnumber && !(cnumber & (1 << n)))) continue;
        const Region &r = *s->region;
        const int wx = mx - r.x + s->x0, wy = my - r.y + s->y0;
        bool hit = false;
        switch (kind) {
            case BOX: hit = point_in(b, wx, wy); break;
            case CIRCLE: hit = point_near(b, wx, wy); break;
            case PIXEL: hit = point_in(r, mx, my) && covers_origin(me, s->x0 - r.x + mx, s->y0 - r.y + my); break;
        }
        if (hit) return 1;
    }
    return 0;
}

int mouse_collision(Instance *me, Kind kind) {
    int mx, my;
    Body mine;
    if (!body_of(me, &mine) || !mouse_position(&mx, &my)) return 0;
    const Region &b = mine.box;
    const int ctype = grproc_local(me, GL_CTYPE);
    if (ctype == C_SCROLL) return mouse_in_scrolls(me, b, kind, mx, my);
    switch (kind) {
        case BOX: return point_in(b, mx, my);
        case CIRCLE: return point_near(b, mx, my);
        case PIXEL:
            if (ctype == C_SCREEN && !point_in(b, mx, my)) return 0;
            return covers_origin(me, mx, my);
    }
    return 0;
}

const Test TESTS[] = {collision_pixels, collision_boxes, collision_circles};

int collision(Instance *me, int target, Kind kind) {
    if (!me) return 0;
    if (target == TARGET_MOUSE) return mouse_collision(me, kind);
    Body mine;
    if (!body_of(me, &mine)) return 0;
    const Test test = TESTS[kind];
    if (target >= FIRST_INSTANCE_ID) {
        Instance *r = grproc_by_id(target);
        if (!r || grproc_local(r, GL_CTYPE) != grproc_local(me, GL_CTYPE)) return 0;
        Body other;
        return body_of(r, &other) && test(mine, other) ? 1 : 0;
    }
    if (target == 0) return scan_all(me, mine, test);
    if (target > 0) return scan_type(me, mine, target, test);
    return 0;
}

}  // namespace

int modgrproc_collision(Instance *me, int *params) { return collision(me, params[0], PIXEL); }
int modgrproc_collision_box(Instance *me, int *params) { return collision(me, params[0], BOX); }
int modgrproc_collision_circle(Instance *me, int *params) { return collision(me, params[0], CIRCLE); }

void mod_grproc_finalize(void) {
    bitmap_destroy(scratch);
    scratch = nullptr;
}
