// Native functions of mod_scroll. Every one answers 1; numbers outside
// 0..9 are ignored by the engine.
#include "modules/mod_scroll/mod_scroll.h"

#include "render/scroll.h"

// SCROLL_START(n, file, graph, backgraph, region, flags): drawn on the screen.
int modscroll_start(Instance *, int *params) {
    scroll_start(params[0], params[1], params[2], params[3], params[4], params[5], 0, 0);
    return 1;
}

// SCROLL_START(n, file, graph, backgraph, region, flags, destfile, destgraph).
int modscroll_start_dest(Instance *, int *params) {
    scroll_start(params[0], params[1], params[2], params[3], params[4], params[5], params[6],
                 params[7]);
    return 1;
}

int modscroll_stop(Instance *, int *params) {
    scroll_stop(params[0]);
    return 1;
}

// SCROLL_MOVE(n): recomputes the position now.
int modscroll_move(Instance *, int *params) {
    scroll_update(params[0]);
    return 1;
}
