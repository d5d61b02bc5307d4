// mod_map: drawing one graph into another.
#include <algorithm>
#include <cstdint>

#include "graphics/bitmap.h"
#include "graphics/blit.h"
#include "graphics/grlib.h"
#include "graphics/region.h"
#include "modules/mod_map/mod_map.h"

namespace {

// gr_blit when the transform is the identity, else gr_rotated_blit.
void put(Graph *dest, int x, int y, int flags, int angle, int size_x, int size_y, Graph *src) {
    if (angle == 0 && size_x == 100 && size_y == 100)
        gr_blit(dest, nullptr, x, y, flags, 255, 255, 255, src);
    else
        gr_rotated_blit(dest, nullptr, x, y, flags, angle, size_x, size_y, 255, 255, 255, src);
}

// Moves the block's start on one axis so that neither the source start s
// nor the destination start d is negative, shrinking the length n.
void trim_start(int64_t &s, int64_t &d, int64_t &n) {
    if (s < 0) n += s, d -= s, s = 0;
    if (d < 0) n += d, s -= d, d = 0;
}

}  // namespace

int modmap_map_put(Instance *, int *params) {
    Graph *dest = bitmap_get(params[0], params[1]), *src = bitmap_get(params[0], params[2]);
    if (!dest || !src) return 0;
    gr_blit(dest, nullptr, params[3], params[4], 0, 255, 255, 255, src);
    return 1;
}

int modmap_map_xput(Instance *, int *params) {
    Graph *dest = bitmap_get(params[0], params[1]), *src = bitmap_get(params[0], params[2]);
    if (!dest || !src) return 0;
    put(dest, params[3], params[4], params[7], params[5], params[6], params[6], src);
    return 1;
}

int modmap_map_xputnp(Instance *, int *params) {
    Graph *dest = bitmap_get(params[0], params[1]), *src = bitmap_get(params[2], params[3]);
    if (!dest || !src) return 0;
    put(dest, params[4], params[5], params[9], params[6], params[7], params[8], src);
    return 1;
}

// Copies the source rectangle (sx, sy, w, h) to (dx, dy) pixel for pixel:
// the source is blitted so that its pixel (sx, sy) lands on (dx, dy),
// clipped to the destination rectangle. Computed in 64 bits so no program
// value can overflow.
int modmap_map_block_copy(Instance *, int *params) {
    Graph *dest = bitmap_get(params[0], params[1]), *src = bitmap_get(params[0], params[4]);
    if (!dest || !src) return 0;
    int64_t dx = params[2], dy = params[3], sx = params[5], sy = params[6];
    int64_t w = params[7], h = params[8];
    const int flags = params[9];
    trim_start(sx, dx, w);
    trim_start(sy, dy, h);
    w = std::min({w, (int64_t)src->width - sx, (int64_t)dest->width - dx});
    h = std::min({h, (int64_t)src->height - sy, (int64_t)dest->height - dy});
    if (w == 0 || h == 0) return 0;
    if (w < 0 || h < 0) return 1;

    int cx, cy;
    bitmap_get_center(src, &cx, &cy);
    if (src->cpoint_count > 0 && src->cpoints[0].x == CPOINT_UNDEFINED)
        cx = (int)src->width / 2, cy = (int)src->height / 2;
    if (flags & B_HMIRROR) cx = (int)src->width - 1 - cx;
    if (flags & B_VMIRROR) cy = (int)src->height - 1 - cy;
    const Region clip{(int32_t)dx, (int32_t)dy, (int32_t)(dx + w - 1), (int32_t)(dy + h - 1)};
    gr_blit(dest, &clip, (int)(dx - sx + cx), (int)(dy - sy + cy), flags, 255, 255, 255, src);
    return 1;
}
