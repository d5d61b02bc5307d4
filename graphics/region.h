// Clipping regions: inclusive rectangles (x2, y2 are the last column and
// row inside). 32 numbered regions; region 0 always covers the whole screen
// and is set by the video mode, regions 1..31 by the program.
#pragma once

#include <cstdint>

struct Region {
    int32_t x, y, x2, y2;
};

constexpr int REGION_COUNT = 32;
extern Region regions[REGION_COUNT];

// Sets region 1..31 to the rectangle at (x, y) of the given size; other
// numbers, region 0 included, are ignored.
void region_define(int number, int x, int y, int width, int height);
Region *region_get(int number);                  // none outside 0..31
Region *region_union(Region *a, const Region *b); // a becomes the common part; returns a
bool region_is_empty(const Region *r);           // x2 < x or y2 < y
bool region_is_out(const Region *a, const Region *b);  // the two do not overlap
Region *region_new(int x, int y, int width, int height);  // none when out of memory
void region_destroy(Region *r);
