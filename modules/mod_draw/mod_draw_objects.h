// mod_draw: persistent screen drawings. Each is a render object drawn onto
// the screen graph every frame with the colours current when it was made,
// known to programs by a handle (1 and up).
#pragma once

#include <cstdint>

enum DrawingType { DRAWING_LINE = 1, DRAWING_RECT, DRAWING_BOX, DRAWING_CIRCLE, DRAWING_FCIRCLE, DRAWING_CURVE };

// A new drawing at depth z (coords: x1, y1, x2, y2 for lines, rectangles
// and boxes as given by the program; x, y, r for circles; the four curve
// points); its handle, or -1 when out of memory.
int moddraw_drawing_new(int type, const int32_t coords[8], int level, int z);
// 1 when the handle names a live drawing and it was moved / deleted, else 0.
int moddraw_drawing_move(int handle, int x, int y);
int moddraw_drawing_delete(int handle);
// Deletes every drawing (DELETE_DRAW(0), tests).
void moddraw_drawing_delete_all();
int moddraw_drawing_count();

// to - from with 32-bit wrap-around (program coordinates are not trusted).
inline int moddraw_delta(int to, int from) { return (int)((uint32_t)to - (uint32_t)from); }
