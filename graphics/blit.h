// The blitter: draws a graph onto the screen (through the renderer, with the
// graph's textures) or into another graph (software pixel loops), plain or
// mirrored, scaled and rotated, and answers the bounding box of such a draw.
//
// Destination none means the screen graph; a destination that is the screen
// graph takes the renderer path, any other graph the software path. Clip
// none means the whole destination. Arguments are never trusted: graphs
// without pixels, unsupported depths and empty clips draw nothing, and no
// write lands outside the destination's pixels.
#pragma once

#include <cstdint>

struct Graph;
struct Region;

// Blit flags; bits 8..15 carry an alpha for B_ALPHA.
constexpr int B_HMIRROR = 1;
constexpr int B_VMIRROR = 2;
constexpr int B_ALPHA = 8;
constexpr int B_ABLEND = 16;
constexpr int B_SBLEND = 32;
constexpr int B_MBLEND = 64;        // renderer path only
constexpr int B_NOCOLORKEY = 128;

// Draws `graph` with its centre (control point 0) at (x, y). modr/modg/modb
// (255 = unchanged) modulate the colour on the screen only.
void gr_blit(Graph *dest, const Region *clip, int x, int y, int flags,
             int modr, int modg, int modb, Graph *graph);
// The same, rotated by `angle` (thousandths of a degree, counter-clockwise)
// about the centre and scaled by size_x / size_y percent; nothing is drawn
// when a size is below 1.
void gr_rotated_blit(Graph *dest, const Region *clip, int x, int y, int flags, int angle,
                     int size_x, int size_y, int modr, int modg, int modb, Graph *graph);
// Bounding box (inclusive corners, truncated to pixels) of the transformed
// graph; `clip` is not used. Nothing is written for a missing graph or output.
void gr_get_bbox(Region *out, const Region *clip, int x, int y, int flags, int angle,
                 int size_x, int size_y, Graph *graph);
