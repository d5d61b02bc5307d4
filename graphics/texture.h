// Renderer textures of graphs.
//
// A 16- or 32-bit graph is mirrored by ARGB8888 textures: one main texture
// for the top-left tile and a TexturePiece per further tile when the graph
// is larger than the renderer's maximum texture size. 16-bit pixels are
// expanded on upload and pixel value 0 becomes fully transparent, so the
// colour key holds on the screen in every depth.
//
// SDL renderers are single-threaded: textures are only created, filled and
// destroyed on the thread that set the renderer. A graph made on another
// thread (a background load) gets its textures at its first draw, and
// textures released on another thread are destroyed by the next
// gr_texture_flush(). Textures made for a renderer that has since been
// replaced or cleared are forgotten, never touched.
#pragma once

#include <cstdint>

struct SDL_Renderer;
struct SDL_Texture;
struct Graph;

// Sets the renderer graphs draw with and its maximum texture size (0 or
// less: unlimited); none clears it (call it before destroying the renderer).
// The calling thread becomes the only one that touches textures.
void gr_texture_set_renderer(SDL_Renderer *renderer, int max_width, int max_height);
SDL_Renderer *gr_texture_renderer();
int gr_texture_max_width();    // 0: unlimited
int gr_texture_max_height();
// True when this thread may use the renderer and one is set.
bool gr_texture_usable();

// Cuts a 16/32-bit graph into tiles of at most max_width x max_height and
// creates their textures; 0 on success, -1 when the main texture fails (the
// graph is left without textures). Pieces that fail stay without texture.
int bitmap_create_textures(SDL_Renderer *renderer, Graph *graph, int max_width, int max_height);
// One streaming IYUV texture of the graph's size; 0 or -1.
int bitmap_create_streaming_texture(SDL_Renderer *renderer, Graph *graph);
// Destroys (or, off the renderer's thread, defers) the graph's textures.
void bitmap_destroy_textures(Graph *graph);
// Copies the pixels into the main texture and every piece. Nothing for a
// graph without texture or without pixels. Does not touch texture_stale.
void bitmap_update_texture(Graph *graph);
// For drawing on the screen: creates missing textures, refills them when
// texture_stale is set (and clears it). True when the main texture exists.
bool bitmap_texture_ready(Graph *graph);
// Destroys textures released by other threads; renderer thread only.
void gr_texture_flush();

// Generation of the current renderer (a texture made for an older one is
// dead: never touched).
uint32_t gr_texture_generation();
// A w x h ARGB8888 texture for graph pixels (alpha blending) on the current
// renderer; none on failure. Renderer thread only.
SDL_Texture *gr_texture_new(int w, int h);
// Destroys a texture made in `generation` (off the renderer's thread: at
// the next gr_texture_flush); textures of older renderers are forgotten.
void gr_texture_release(SDL_Texture *texture, uint32_t generation);
// n pixels of row y from column x of a 16/32-bit graph as texture pixels
// (16-bit 0 becomes transparent, other 16-bit values opaque).
void bitmap_texture_row(const Graph *graph, int x, int y, int n, uint32_t *out);
