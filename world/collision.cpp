// Collision tests (see collision.h).
#include "world/collision.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "graphics/bitmap.h"

namespace {

constexpr int DEPTH = 32;

Region intersection(const Region &a, const Region &b) {
    Region r = a;
    region_union(&r, &b);
    return r;
}

// Multiplies as unsigned because signed overflow would be undefined; 46340 is the largest input
// whose square still fits.
int32_t square(int32_t v) { return (int32_t)((uint32_t)v * (uint32_t)v); }

Graph *cleared_graph(int w, int h) {
    Graph *g = bitmap_new(0, w, h, DEPTH);
    // Every pixel has to start at 0, since rows_overlap() takes any nonzero value for a drawn one.
    if (g) memset(g->data, 0, (size_t)g->pitch * g->height);
    return g;
}

bool rows_overlap(const Graph *ga, const Graph *gb, int w, int h) {
    for (int y = 0; y < h; y++) {
        // The pitch counts bytes, so the row is stepped to on a byte pointer before the cast to
        // pixels.
        const uint32_t *pa = (const uint32_t *)((const uint8_t *)ga->data + (size_t)y * ga->pitch);
        const uint32_t *pb = (const uint32_t *)((const uint8_t *)gb->data + (size_t)y * gb->pitch);
        for (int x = 0; x < w; x++)
            if (pa[x] && pb[x]) return true;
    }
    return false;
}

}  // namespace

int collision_distance(int dx, int dy) { return (int)sqrt((double)square(dx) + (double)square(dy)); }
// Both edges belong to the box, hence the + 1: edges 10 and 13 give 10 + 4 / 2 = 12.
int collision_centre_x(const Region &r) { return r.x + (r.x2 - r.x + 1) / 2; }
int collision_centre_y(const Region &r) { return r.y + (r.y2 - r.y + 1) / 2; }
int collision_diameter_sum(const Region &r) { return (r.x2 - r.x) + (r.y2 - r.y) + 2; }

bool collision_boxes(const CollisionBody &a, const CollisionBody &b) {
    const Region i = intersection(a.box, b.box);
    return !region_is_empty(&i);
}

bool collision_circles(const CollisionBody &a, const CollisionBody &b) {
    const int dist = collision_distance(collision_centre_x(a.box) - collision_centre_x(b.box),
                                        collision_centre_y(a.box) - collision_centre_y(b.box));
    // Half of a diameter sum is the box's mean diameter, so the right side is the sum of both
    // radii. Two 10x10 boxes give (10 + 10) / 2 = 10: centres 9 apart collide, 10 apart do not.
    return dist < (collision_diameter_sum(a.box) / 2 + collision_diameter_sum(b.box) / 2) / 2;
}

bool collision_pixels(const CollisionBody &a, const CollisionBody &b) {
    const Region i = intersection(a.box, b.box);
    if (region_is_empty(&i)) return false;
    const int w = i.x2 - i.x + 1, h = i.y2 - i.y + 1;
    Graph *ga = cleared_graph(w, h);
    Graph *gb = ga ? cleared_graph(w, h) : nullptr;
    bool hit = false;
    if (ga && gb) {
        const Region clip{0, 0, w - 1, h - 1};
        // Passing the overlap's corner as origin puts it at (0, 0) in both graphs, so equal
        // indices mean the same screen position.
        a.draw(a.who, ga, clip, i.x, i.y);
        b.draw(b.who, gb, clip, i.x, i.y);
        hit = rows_overlap(ga, gb, w, h);
    }
    bitmap_destroy(ga);
    bitmap_destroy(gb);
    return hit;
}
