/*
 * Stores the numbered clipping rectangles and computes with inclusive edges, so x 10 with width 0
 * gives x2 9, which region_is_empty reports as empty.
 */
#include "graphics/region.h"

#include <algorithm>
#include <cstdlib>

Region regions[REGION_COUNT];

// The inclusive rectangle of a position and size, computed without overflow.
static Region region_of(int x, int y, int width, int height) {
    auto last = [](int start, int size) {
        // The 64-bit sum is clamped instead of wrapping: start 2147483647 with size 10 ends at
        // 2147483647.
        int64_t v = (int64_t)start + size - 1;
        return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
    };
    return Region{x, y, last(x, width), last(y, height)};
}

void region_define(int number, int x, int y, int width, int height) {
    if (number < 1 || number >= REGION_COUNT) return;
    regions[number] = region_of(x, y, width, height);
}

Region *region_get(int number) { return number >= 0 && number < REGION_COUNT ? &regions[number] : nullptr; }

Region *region_union(Region *a, const Region *b) {
    if (!a || !b) return a;
    // The larger start and the smaller end leave the overlap. Columns 0..9 and 20..29 give x 20
    // and x2 9, an empty region, so callers can test the result with region_is_empty.
    a->x = std::max(a->x, b->x);
    a->y = std::max(a->y, b->y);
    a->x2 = std::min(a->x2, b->x2);
    a->y2 = std::min(a->y2, b->y2);
    return a;
}

bool region_is_empty(const Region *r) { return !r || r->x2 < r->x || r->y2 < r->y; }

bool region_is_out(const Region *a, const Region *b) {
    return a->x2 < b->x || a->y2 < b->y || b->x2 < a->x || b->y2 < a->y;
}

Region *region_new(int x, int y, int width, int height) {
    Region *r = (Region *)malloc(sizeof(Region));
    if (r) *r = region_of(x, y, width, height);
    return r;
}

void region_destroy(Region *r) { free(r); }
