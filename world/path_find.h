// Path finding over an 8-bit graph used as a map.
//
// Pixels below the wall threshold are passable and their value adds to the
// estimate of standing there; the others are walls. One search state exists
// for the whole program: every successful look-up of the map replaces the
// previous result, which is then read one point per call.
#pragma once

struct Graph;

constexpr int PF_NODIAG = 1;    // only horizontal and vertical steps
constexpr int PF_REVERSE = 2;   // deliver the path from the destination back

// Searches `map` from (sx, sy) to (dx, dy). A missing map or one whose depth
// is not 8 answers 0 and keeps the previous result readable; otherwise the
// previous result is dropped and 1 means a path is ready for path_next().
int path_find(Graph *map, int sx, int sy, int dx, int dy, int options);
// The next point of the path into *x, *y and 1, or 0 when none is left.
int path_next(int *x, int *y);
// A threshold above 0 becomes the wall threshold; the current one is returned.
int path_wall(int threshold);
// Frees the search state and restores the initial threshold (tests, exit).
void path_reset(void);
