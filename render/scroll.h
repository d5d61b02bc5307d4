// Scrolls: ten windows (0..9) onto tiled scrolling worlds.
//
// A started scroll shows a foreground graph and an optional background
// graph, both tiled, inside a region of the screen or of a destination
// graph, plus every instance with ctype C_SCROLL that selects it through
// cnumber. Each started scroll owns one render object: its info callback
// recomputes the position from the program's `scroll[n]` structure (camera
// following, speed limit, regions, limits or wrapping, parallax, following
// another scroll) and its draw callback tiles the planes and draws the
// scroll's instances, farthest z first, higher id on top among equal z.
//
// The program's `scroll[n].reserved[0]` holds n + 1 while scroll n is
// started (0 otherwise): a marker, never a native address.
// Nothing here touches program memory unless libscroll's fixups are bound.
#pragma once

#include "core/fixup.h"

#include <cstdint>

#include "graphics/region.h"

struct Graph;
struct Instance;

constexpr int SCROLL_COUNT = 10;
constexpr int C_SCROLL = 1;

// Scroll flags.
constexpr int SCROLL_FG_WRAP_X = 1;
constexpr int SCROLL_FG_WRAP_Y = 2;
constexpr int SCROLL_BG_WRAP_X = 4;
constexpr int SCROLL_BG_WRAP_Y = 8;

// One element of the program's `scroll` array (members in declaration order).
struct ScrollVars {
    int32_t x0, y0, x1, y1, z, camera, ratio, speed, region1, region2, flags1, flags2;
    uint8_t alpha1, alpha2, modr1, modg1, modb1, modr2, modg2, modb2;
    int32_t follow;
    int32_t reserved[7];
};
static_assert(sizeof(ScrollVars) == 88, "layout of the scroll structure");

// The program variables scrolls read, bound by libscroll's binding: the
// `scroll` structure array, and the instance locals (as offsets) in this
// row order.
enum ScrollGlobal { SCROLL_VAR_STRUCTS, SCROLL_GLOBAL_COUNT };
enum ScrollLocal { SL_CTYPE, SL_CNUMBER, SL_ID, SL_STATUS, SL_X, SL_Y, SL_Z, SL_RESOLUTION, SL_COUNT };
extern FixupRows scroll_globals, scroll_locals;

// The engine's record of a scroll.
struct ScrollState {
    int32_t file;
    int32_t graph;           // foreground code
    int32_t backgraph;       // background code, 0 for none
    Region *region;          // one of the 32 regions
    int32_t flags;           // SCROLL_* bits
    int32_t fg_offset_x, fg_offset_y;   // position modulo the graph size
    int32_t x0, y0;                     // foreground position
    int32_t bg_offset_x, bg_offset_y;
    int32_t z;
    int32_t camera;          // id of the followed instance, 0 for none
    int32_t ratio;
    int32_t speed;
    Region *region1, *region2;   // none when unset
    int32_t destfile, destgraph; // destgraph 0: the screen
    int32_t active;
    ScrollState *follow;         // none when unset
};

extern ScrollState scrolls[SCROLL_COUNT];
// Render object handle of each scroll, 0 for none.
extern int32_t scrolls_objects[SCROLL_COUNT];

// Starts (or restarts) scroll n; n outside 0..9 is ignored. Region numbers
// outside 0..31 mean region 0.
void scroll_start(int n, int file, int graph, int backgraph, int region, int flags,
                  int destfile, int destgraph);
// Stops scroll n (nothing for a scroll that is not started).
void scroll_stop(int n);
// Recomputes scroll n's position from its program structure.
void scroll_update(int n);
// Draws scroll n clipped to its region (and to `clip` on the screen).
void scroll_draw(int n, Region *clip);

// The record of a started scroll, none for n outside 0..9 or a stopped one.
ScrollState *scroll_get(int n);
// Copies the program's structure of scroll n out of and back into program
// memory (it may sit at any alignment); load answers false and store does
// nothing when the structure is unbound or n is out of range.
bool scroll_vars_load(int n, ScrollVars *out);
void scroll_vars_store(int n, const ScrollVars &v);

// Stops every scroll and forgets its object (which may already be gone).
void scroll_reset_all();
