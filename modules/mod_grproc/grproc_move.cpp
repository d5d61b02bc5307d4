// mod_grproc movement: ADVANCE, XADVANCE, GET_ANGLE, GET_DIST and
// GET_REAL_POINT, the locals accessor and the exec hook.
//
// Steps use the fixed-point sine and cosine, so ADVANCE(10) along angle 0
// moves 9 units: the results are reproducible bit for bit. Distances are
// measured between pixel positions and answered in the caller's resolution
// units; angles are raw (between -90000 and 270000, not normalised).
#include "modules/mod_grproc/mod_grproc.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/dcb.h"
#include "core/fixed.h"
#include "core/sysproc.h"
#include "core/fixup.h"
#include "graphics/bitmap.h"
#include "modules/mod_grproc/grproc_locals.h"
#include "render/instance_draw.h"

extern DlVarFixup mod_grproc_locals_fixup[];

namespace {

int32_t scratch_word;

constexpr double DEGREES_1000 = 57295.77951308232;   // thousandths of a degree per radian

void move(Instance *r, int angle, int distance) {
    const int d = itofixed(distance);
    grproc_local(r, GL_X) += fixedtoi(fixed_mul(fixed_cos(angle), d));
    grproc_local(r, GL_Y) -= fixedtoi(fixed_mul(fixed_sin(angle), d));
}

// Point 0 is made to exist at the centre when the graph has none or its x
// is undefined.
void ensure_center(Graph *g) {
    const int cx = (int)g->width / 2, cy = (int)g->height / 2;
    if (g->cpoint_count == 0)
        bitmap_add_cpoint(g, cx, cy);
    else if (g->cpoints[0].x == CPOINT_UNDEFINED)
        bitmap_set_cpoint(g, 0, cx, cy);
}

// Offset of control point n from the centre, before any transformation;
// false when the point does not exist.
bool point_offset(Graph *g, int n, int *dx, int *dy) {
    ensure_center(g);
    if (n < 0 || (uint32_t)n >= g->cpoint_count) return false;
    const ControlPoint p = g->cpoints[n];
    if (p.x == CPOINT_UNDEFINED && p.y == CPOINT_UNDEFINED) return false;
    *dx = *dy = 0;
    if (n == 0) return true;
    const ControlPoint c = g->cpoints[0];
    const bool defined = c.x != CPOINT_UNDEFINED && c.y != CPOINT_UNDEFINED;
    *dx = p.x - (defined ? c.x : (int)g->width / 2);
    *dy = p.y - (defined ? c.y : (int)g->height / 2);
    return true;
}

// Mirroring by bits 1 and 2 of flags; answers the angle to rotate by. With
// an angle the offset is mirrored after the rotation (expressed as the
// reflected offset and angle), without one it is mirrored plainly.
int mirror(int flags, int angle, int *dx, int *dy) {
    const bool h = flags & 1, v = flags & 2;
    if (angle == 0) {
        if (h) *dx = -*dx;
        if (v) *dy = -*dy;
        return 0;
    }
    if (h && v) {
        *dx = -*dx, *dy = -*dy;
        return 360000 + angle;
    }
    if (v) {
        *dx = -*dx;
        return 540000 - angle;
    }
    if (h) {
        *dy = -*dy;
        return 180000 - angle;
    }
    return angle;
}

// The factor is formed first (0.01f * percent, single precision), so 100 %
// is exactly 1 and an unscaled offset never loses a unit.
int scaled(int offset, int percent) {
    if (percent <= 0) return offset;
    const float factor = 0.01f * (float)percent;
    return (int)((float)offset * factor);
}

void rotate(int angle, int *dx, int *dy) {
    const double r = -(double)angle * M_PI / 180000.0;
    const double c = (float)cos(r), s = (float)sin(r);
    const double x = *dx, y = *dy;
    *dx = (int)(x * c - y * s);
    *dy = (int)(x * s + y * c);
}

// x + offset in the instance's coordinates (resolution k).
int to_coords(int value, int k, int offset) {
    // 64-bit steps: values far outside the screen wrap instead of overflowing.
    if (k > 0) return (int32_t)(((int64_t)render_resolve_coord(value, k) + offset) * k);
    if (k < 0) return (int32_t)(((int64_t)value * -(int64_t)k + offset) / -(int64_t)k);
    return (int32_t)((int64_t)value + offset);
}

}  // namespace

VarInt grproc_local(Instance *r, GrLocal which) {
    const DlVarFixup &f = mod_grproc_locals_fixup[which];
    if (fixup_local_bound(f, 4)) return instance_local<int32_t>(r, f.data);
    if (which == GL_ID) return VarInt(&r->locals[LOC_ID]);
    if (which == GL_STATUS) return VarInt(&r->locals[LOC_STATUS]);
    scratch_word = 0;
    return VarInt(&scratch_word);
}

Instance *grproc_by_id(int id) {
    if (id < FIRST_INSTANCE_ID || id > LAST_INSTANCE_ID) return nullptr;
    Instance *r = instance_get(id);
    return instance_is(r, id) ? r : nullptr;
}

int grproc_pixel(Instance *r, GrLocal coord) {
    return render_resolve_coord(grproc_local(r, coord), grproc_local(r, GL_RESOLUTION));
}

void grproc_scale(Instance *r, int *sx, int *sy) {
    *sx = grproc_local(r, GL_SIZE_X);
    *sy = grproc_local(r, GL_SIZE_Y);
    if (*sx == 100 && *sy == 100) *sx = *sy = grproc_local(r, GL_SIZE);
}

int modgrproc_advance(Instance *me, int *params) {
    if (me) move(me, grproc_local(me, GL_ANGLE), params[0]);
    return 1;
}

int modgrproc_xadvance(Instance *me, int *params) {
    if (me) move(me, params[0], params[1]);
    return 1;
}

int modgrproc_get_angle(Instance *me, int *params) {
    Instance *other = grproc_by_id(params[0]);
    if (!me || !other) return -1;
    const double dx = (double)grproc_local(other, GL_X) - grproc_local(me, GL_X);
    const double dy = (double)grproc_local(other, GL_Y) - grproc_local(me, GL_Y);
    if (dx == 0) return dy > 0 ? 270000 : 90000;
    const int t = (int)(atan(dy / dx) * DEGREES_1000);
    return dx > 0 ? -t : 180000 - t;
}

int modgrproc_get_dist(Instance *me, int *params) {
    Instance *other = grproc_by_id(params[0]);
    if (!me || !other) return -1;
    // Differences and squares wrap in 32 bits (beyond 46340 pixels apart).
    const int32_t dx = (int32_t)((uint32_t)grproc_pixel(other, GL_X) - (uint32_t)grproc_pixel(me, GL_X));
    const int32_t dy = (int32_t)((uint32_t)grproc_pixel(other, GL_Y) - (uint32_t)grproc_pixel(me, GL_Y));
    const int32_t dx2 = (int32_t)((uint32_t)dx * (uint32_t)dx), dy2 = (int32_t)((uint32_t)dy * (uint32_t)dy);
    const int d = (int)sqrt((double)dx2 + (double)dy2);
    const int r = grproc_local(me, GL_RESOLUTION);
    if (r > 0) return d * r;
    if (r < 0) return d / -r;
    return d;
}

int modgrproc_get_real_point(Instance *me, int *params) {
    uint8_t *px = vm_ptr_checked((uint32_t)params[1], 4);
    uint8_t *py = vm_ptr_checked((uint32_t)params[2], 4);
    Graph *g = me ? instance_graph(me) : nullptr;
    if (!g || !px || !py) return 0;
    int dx, dy;
    if (!point_offset(g, params[0], &dx, &dy)) return 0;
    const int angle = mirror(grproc_local(me, GL_FLAGS), grproc_local(me, GL_ANGLE), &dx, &dy);
    int sx, sy;
    grproc_scale(me, &sx, &sy);
    dx = scaled(dx, sx);
    dy = scaled(dy, sy);
    if (angle != 0) rotate(angle, &dx, &dy);
    const int k = grproc_local(me, GL_RESOLUTION);
    const int x = to_coords(grproc_local(me, GL_X), k, dx);
    const int y = to_coords(grproc_local(me, GL_Y), k, dy);
    memcpy(px, &x, 4);
    memcpy(py, &y, 4);
    return 1;
}

void mod_grproc_process_exec_hook(Instance *r) {
    grproc_local(r, GL_TYPE_SCAN) = 0;
    grproc_local(r, GL_ID_SCAN) = 0;
    grproc_local(r, GL_CONTEXT) = 0;
}
