// Drawing primitives into a graph's pixels: lines, rectangles, boxes,
// circles and cubic curves, with the drawing colour and alpha
// (graphics/colour.h) and a 32-bit stipple pattern.
//
// A graph of none means the screen graph `scrbitmap` (draw_bezier needs a
// graph). The clip is a region (inclusive rectangle) or none; it is always
// intersected with the graph, so no primitive writes outside the graph's
// buffer whatever its coordinates. Each primitive marks the graph: modified
// 2, opacity analysis cleared, textures stale.
//
// Stipple: before each pixel (each step for circle outlines) bit 0 of
// `drawing_stipple` decides whether it is drawn, then the pattern rotates
// left by one. Horizontal and vertical lines leave the pattern where it
// stopped; slanted lines, rectangles, circle outlines and curves restore the
// pattern they started with (so each slanted piece of a curve starts with
// the same pattern); boxes and filled circles are always solid.
#pragma once

#include <cstdint>

struct Graph;
struct Region;

extern uint32_t drawing_stipple;   // 0xFFFFFFFF (solid) at start

// Pixels (x, y) to (x + w, y); w may be negative.
void draw_hline(Graph *graph, const Region *clip, int x, int y, int w);
// Pixels (x, y) to (x, y + h); h may be negative.
void draw_vline(Graph *graph, const Region *clip, int x, int y, int h);
// Line from (x, y) to (x + w, y + h), cut to the clip, Bresenham.
void draw_line(Graph *graph, const Region *clip, int x, int y, int w, int h);
// Outline with corners (x, y) and (x + w, y + h), each pixel once, clockwise.
void draw_rectangle(Graph *graph, const Region *clip, int x, int y, int w, int h);
// Filled rectangle with corners (x, y) and (x + w, y + h), solid.
void draw_box(Graph *graph, const Region *clip, int x, int y, int w, int h);
// Midpoint circle outline of radius r; nothing for a negative radius.
void draw_circle(Graph *graph, const Region *clip, int x, int y, int r);
// Filled disc of radius r, every pixel written exactly once, solid.
void draw_fcircle(Graph *graph, const Region *clip, int x, int y, int r);
// Cubic curve from (x1, y1) to (x4, y4) with 2^level steps (level 1..15).
void draw_bezier(Graph *graph, const Region *clip, int x1, int y1, int x2, int y2, int x3, int y3,
                 int x4, int y4, int level);
