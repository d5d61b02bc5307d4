// Shared textures for small graphs of one group.
//
// The graphs of one FPG file and the glyphs of one font form a group. On a
// renderer whose draws are gathered into geometry calls (see
// screen_batch.h), each small graph of a group gets a rectangle in one of
// its group's atlas pages instead of a texture of its own, so runs of
// tiles or of the letters of a text are drawn by one call. Each rectangle
// is framed by a one-texel border repeating the graph's edge pixels: any
// sample taken within a texel of the rectangle, nearest or linear, reads
// what clamp-to-edge sampling of the graph's own texture would, so the
// picture is the same. A graph whose pixels change is re-uploaded into its
// rectangle (bitmap_update_texture). Pages start small and double up to
// ATLAS_MAX_SIDE; a page is destroyed with its last graph.
//
// Pages are placed, grown and filled on the renderer's thread only; a
// graph may leave its page from any thread.
#pragma once

#include <cstdint>

struct Graph;
struct SDL_Rect;

constexpr int ATLAS_GRAPH_SIDE = 128;   // larger graphs keep their own textures
constexpr int ATLAS_FIRST_SIDE = 256;
constexpr int ATLAS_MAX_SIDE = 1024;

// A fresh group id (never 0); any thread.
uint32_t gr_atlas_new_group();
// Makes the graph a member of `group` (0: none). Textures it already has
// are dropped, so its next draw places it in the group's pages.
void bitmap_set_atlas_group(Graph *graph, uint32_t group);

// Renderer thread: gives a graph of a group a rectangle in a page of the
// current renderer (its texture becomes the page's); false when it is not
// eligible (no group, not a small 16/32-bit graph with pixels, renderer
// without geometry batching) or no page can hold it. Nothing is uploaded.
bool gr_atlas_place(Graph *graph);
// Takes the graph out of its page (nothing when it has none).
void gr_atlas_release(Graph *graph);
// Renderer thread: copies the graph's pixels and their border into its
// rectangle; false on a renderer error.
bool gr_atlas_upload(Graph *graph);
// The graph's rectangle in its page texture and the page's side; false
// when the graph is in no page.
bool gr_atlas_source(const Graph *graph, SDL_Rect *rect, int *side);
// Pages that exist (tests).
int gr_atlas_page_count();
