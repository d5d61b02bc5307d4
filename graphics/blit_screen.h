// The renderer path of the blitter: graphs drawn on the screen through
// their textures (plain copies, or quads of the screen batch on
// accelerated renderers).
#pragma once

struct Graph;
struct Region;

// gr_blit and gr_rotated_blit onto the screen graph `dest` (may be none).
void blit_screen(Graph *dest, const Region *clip, int x, int y, int flags, int modr, int modg, int modb,
                 Graph *graph);
void blit_screen_rotated(Graph *dest, const Region *clip, int x, int y, int flags, int angle, int size_x,
                         int size_y, int modr, int modg, int modb, Graph *graph);
