// Graphs: pictures with a code, a name, a pixel format, control points and,
// for 16- and 32-bit graphs, renderer textures mirroring the pixels.
//
// A graph owns its pixels (allocated in the VM address space, so programs
// may be handed their address), its format, its control points and its
// textures; it holds one reference to its palette and never owns its blend
// table. Sizes are limited so that height * pitch stays below 2 GiB.
#pragma once

#include <cstdint>

struct PixelFormat;
struct BlendTable;
struct SDL_Texture;
struct AtlasPage;

struct ControlPoint {
    int16_t x, y;   // both 0x7fff: undefined
};
constexpr int16_t CPOINT_UNDEFINED = 0x7fff;

// One tile of a graph larger than the renderer's maximum texture size.
struct TexturePiece {
    int32_t x, y;           // top-left pixel of the tile in the graph
    SDL_Texture *texture;   // none when it could not be created (drawing skips it)
    TexturePiece *next;
};

// Graph::modified values.
enum { GRAPH_UNCHANGED = 0, GRAPH_CHANGED = 1, GRAPH_PIXELS_WRITTEN = 2 };
// Graph::info bits.
constexpr uint32_t GI_NOCOLORKEY = 0x1;         // opaque: no transparent (zero) pixel
constexpr uint32_t GI_OPACITY_ANALYSED = 0x40000000u;  // opacity known; cleared whenever pixels change
constexpr uint32_t GI_EXTERNAL_DATA = 0x80000000u;  // pixel buffer not freed with the graph

struct Graph {
    int32_t code;            // 1..999 numbered library, 1000+ system, 0 unregistered
    char name[64];
    uint32_t width, height;
    uint32_t pitch;          // bytes from one row to the next
    int32_t row_bytes;       // bytes of pixels in a row, (width * depth + 7) / 8
    PixelFormat *format;     // owned; its palette reference is counted
    int32_t modified;        // GRAPH_UNCHANGED / GRAPH_CHANGED / GRAPH_PIXELS_WRITTEN
    uint32_t info;           // GI_* bits
    int32_t texture_stale;   // pixels changed since the textures were filled
    void *data;              // height * pitch bytes; none for streaming graphs
    SDL_Texture *texture;    // main texture (top-left tile), 16/32-bit only
    TexturePiece *pieces;    // the other tiles, row by row
    uint32_t cpoint_count;
    ControlPoint *cpoints;
    BlendTable *blend_table; // used for software drawing; not owned
    uint32_t texture_generation;  // renderer the textures belong to (see texture.h)
    uint32_t atlas_group;    // graphs that may share textures (texture_atlas.h); 0: none
    AtlasPage *atlas_page;   // the shared page `texture` is, or none
    int32_t atlas_x, atlas_y;  // top-left of the pixels in that page
};

// New graph with its own uncleared buffer (pitch: row_bytes rounded up to 4).
// Depth 1, 8, 16 or 32; none for other depths, sizes below 1 or too large.
// 16/32-bit graphs get their textures now when a renderer is set on this
// thread (gr_texture_set_renderer), else at their first draw.
Graph *bitmap_new(int code, int width, int height, int depth);
// Graph over someone else's buffer (not freed with it); texture_stale 1.
Graph *bitmap_new_ex(int code, int width, int height, int depth, void *data, int pitch);
// Graph without buffer whose 16/32-bit texture is a streaming IYUV texture (video frames).
Graph *bitmap_new_streaming(int code, int width, int height, int depth);
// New graph registered in the system library under a fresh system code.
Graph *bitmap_new_syslib(int width, int height, int depth);
// Copy of a graph (code 0, empty name, shared palette, copied points and
// flags, texture_stale 1). While the screen graph exists, cloning it or the
// background reads the renderer's current picture back instead.
Graph *bitmap_clone(const Graph *graph);
// Frees everything the graph owns, its system code included. None is ignored.
void bitmap_destroy(Graph *graph);

// Appends a control point; sets point index (growing the array with
// undefined points). Point 0 is the centre: setting it marks the graph
// changed. 1 on success, 0 for a missing graph, a bad index or no memory.
int bitmap_add_cpoint(Graph *graph, int x, int y);
int bitmap_set_cpoint(Graph *graph, int index, int x, int y);
// The centre: control point 0, or (width / 2, height / 2) when it is undefined.
void bitmap_get_center(const Graph *graph, int *cx, int *cy);

// Recomputes GI_NOCOLORKEY from the pixels and lowers modified from 2 to 1.
void bitmap_analyze(Graph *graph);

// A free system code (1000 and up), marked used; -1 when out of memory.
int bitmap_next_code();
// Marks a given system code used (a graph stored under a code of its own
// choosing); 1 on success, 0 for codes below 1000 or no memory.
int bitmap_claim_code(int code);
// Frees a system code (codes below 1000 or never taken are ignored).
void bitmap_release_code(int code);
