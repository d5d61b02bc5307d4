// Software pixel loops of the blitter.
//
// One loop exists per (destination depth, source depth, operation, walk)
// and is chosen once per blit with blit_choose_loops; no loop tests a flag
// per pixel. Row loops copy rectangles (source column step +1 or -1), span
// loops sample a source in 16.16 fixed point for rotated and scaled draws.
// Callers guarantee every pixel a loop reads or writes lies inside its graph.
#pragma once

#include <cstdint>

// The operation a loop applies to each pixel (source s, destination d).
enum BlitOp {
    BLIT_OP_KEY,       // copy, s == 0 leaves d
    BLIT_OP_ALL,       // copy every pixel
    BLIT_OP_ADD,       // additive, s == 0 leaves d
    BLIT_OP_ADD_ALL,   // additive on every pixel
    BLIT_OP_SUB,       // subtractive, s == 0 leaves d
    BLIT_OP_SUB_ALL,   // subtractive on every pixel
    BLIT_OP_COUNT
};

// Per-blit state the loops read.
struct BlitState {
    const uint32_t *colorequiv;   // 8-bit source index -> ARGB8888 (256 entries)
    const uint16_t *rgb565;       // 8-bit source index -> RGB565 (256 entries)
    uint32_t colour;              // 1-bit sources: the drawing colour in the destination's depth
    int32_t bit0;                 // 1-bit sources: bit offset of row pixel 0 (always 0 today)
    uint16_t *op8;                // 8-bit blends: memo [s * 256 + d], 0xffff unknown
};

// A rectangle walk: `rows` rows of `count` pixels. Source pixel i of a row
// is column sx + i * step of the source row; rows advance by the pitches
// (the source pitch is negative for bottom-up walks).
struct BlitRows {
    uint8_t *dst;            // first destination pixel
    const uint8_t *src;      // start of the first source row
    int32_t sx;              // source column of the first pixel
    int32_t count, rows;
    intptr_t dpitch, spitch;
};

// One span of a rotated draw: `count` destination pixels; pixel i samples
// source column (u + i * du) >> 16 and row (v + i * dv) >> 16.
struct BlitSpan {
    uint8_t *dst;
    const uint8_t *src;      // source pixel (0, 0)
    intptr_t spitch;
    int32_t swidth;          // source pixels a row (columns from 0 to swidth - 1 may be read)
    int32_t count;
    int32_t u, v, du, dv;
};

using BlitRowLoop = void (*)(const BlitRows &, const BlitState &);
using BlitSpanLoop = void (*)(const BlitSpan &, const BlitState &);

struct BlitLoops {
    BlitRowLoop forward;     // source step +1
    BlitRowLoop backward;    // source step -1
    BlitSpanLoop span;
};

// The loops for a pair of depths (destination 8, 16 or 32; source 1, 8, 16
// or 32) and an operation; none for unsupported pairs.
const BlitLoops *blit_choose_loops(int dest_depth, int src_depth, BlitOp op);

// The 8-bit blend memo for the system palette in use (reset when the
// palette's colours change): additive or subtractive.
uint16_t *blit_op8_memo(bool additive);

struct Graph;
struct Region;

// Software draw set-up shared by both blits.
struct BlitJob {
    const BlitLoops *loops;
    BlitState state;
    int32_t x0, y0, x1, y1;       // inclusive clip bounds inside the destination
    uint16_t rgb565[256];
    const uint8_t *src;           // the source pixels to read (a copy when drawing a graph onto itself)
    void *copy;                   // owned copy, freed with the job
    ~BlitJob();
};

// Fills `job` for drawing `src` into `dest` (both with pixels): clip bounds,
// loops and per-blit state. False when nothing can be drawn.
bool blit_prepare(BlitJob *job, Graph *dest, const Region *clip, int flags, Graph *src);
// Marks a destination written by software.
void blit_mark_written(Graph *dest);
// The software rotated/scaled draw (sizes already checked to be at least 1).
void blit_rotated_soft(Graph *dest, const Region *clip, int x, int y, int flags, int angle, int size_x,
                       int size_y, Graph *graph);
