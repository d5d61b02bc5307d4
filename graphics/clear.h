// Clearing graphs' pixel buffers. All three mark the graph changed.
#pragma once

#include <cstdint>

struct Graph;
struct Region;

// Every byte 0; texture stale; not opaque.
void gr_clear(Graph *graph);
// Every pixel the colour in the graph's depth (1-bit: all bits set).
// A colour whose pixel value in that depth is 0 clears as gr_clear. The
// graph counts as opaque afterwards unless it is 32-bit and the colour's
// alpha is below 255.
void gr_clear_as(Graph *graph, uint32_t colour);
// Clears the pixels inside the region clipped to the graph (region none:
// all of it; graph none: the screen graph). 1-bit graphs clear whole bytes
// from column x / 8. Not opaque afterwards; texture stale.
void gr_clear_region(Graph *graph, const Region *region);
