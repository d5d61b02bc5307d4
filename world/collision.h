// Collision tests between two bodies: boxes that share a pixel, circles
// round the boxes' centres, and pixel-exact overlap.
//
// A body is a screen box and a way to draw its graph: the pixel test draws
// only the boxes' common part of each body into two temporary 32-bit graphs
// and answers true at the first pixel set in both, so its cost is bounded by
// the overlap, never by the graphs' sizes.
#pragma once

#include "graphics/region.h"

struct Graph;

struct CollisionBody {
    Region box;
    // Draws the body into `dest` (clipped to `clip`) with its pixel position
    // moved by (-ox, -oy), without tint.
    void (*draw)(const void *who, Graph *dest, const Region &clip, int ox, int oy);
    const void *who;
};

bool collision_boxes(const CollisionBody &a, const CollisionBody &b);
bool collision_circles(const CollisionBody &a, const CollisionBody &b);
bool collision_pixels(const CollisionBody &a, const CollisionBody &b);

// Whole-number distance between two points (truncated), as the tests use.
int collision_distance(int dx, int dy);
// The centre of a box and the sum of its width and height.
int collision_centre_x(const Region &r);
int collision_centre_y(const Region &r);
int collision_diameter_sum(const Region &r);
