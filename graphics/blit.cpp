// Blit dispatch: the renderer path for the screen graph, the software path
// (clipping, source walk, loop choice) for every other graph.
#include "graphics/blit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cmath>

#include "graphics/bitmap.h"
#include "graphics/blit_loops.h"
#include "graphics/blit_screen.h"
#include "graphics/colour.h"
#include "graphics/grlib.h"
#include "graphics/palette.h"
#include "graphics/pixel_format.h"
#include "graphics/region.h"

namespace {

int depth_of(const Graph *g) { return g->format ? g->format->depth : 0; }

// Addition wins when both blend flags are set: 16 + 32 + 128 gives BLIT_OP_ADD_ALL. B_ALPHA and
// B_MBLEND do not affect the choice.
BlitOp op_for(int flags) {
    bool all = flags & B_NOCOLORKEY;
    if (flags & B_ABLEND) return all ? BLIT_OP_ADD_ALL : BLIT_OP_ADD;
    if (flags & B_SBLEND) return all ? BLIT_OP_SUB_ALL : BLIT_OP_SUB;
    return all ? BLIT_OP_ALL : BLIT_OP_KEY;
}

const Palette *palette_of(const Graph *g) {
    if (g->format && g->format->palette) return g->format->palette;
    return gr_system_palette();
}

uint32_t drawing_colour(int depth) {
    switch (depth) {
    case 8: return pixel_color8;
    case 16: return pixel_color16;
    default: return pixel_color32;
    }
}

}  // namespace

BlitJob::~BlitJob() { free(copy); }

bool blit_prepare(BlitJob *job, Graph *dest, const Region *clip, int flags, Graph *src) {
    // Set before the first early return, because the destructor frees this pointer even when
    // preparation fails.
    job->copy = nullptr;
    if (!dest || !src || !dest->data || !src->data || !dest->format || !src->format) return false;
    job->x0 = 0, job->y0 = 0, job->x1 = (int32_t)dest->width - 1, job->y1 = (int32_t)dest->height - 1;
    if (clip) {
        // Bounds are inclusive: a clip from -5 to 50 on a destination 40 wide becomes 0..39. A
        // clip wholly outside leaves x1 below x0 and is refused below.
        job->x0 = std::max(clip->x, 0), job->y0 = std::max(clip->y, 0);
        job->x1 = std::min(clip->x2, job->x1), job->y1 = std::min(clip->y2, job->y1);
    }
    if (job->x1 < job->x0 || job->y1 < job->y0) return false;
    // Opacity is worked out only when pixels were written, and before the next line reads the bit
    // it sets.
    if (src->modified == GRAPH_PIXELS_WRITTEN) bitmap_analyze(src);
    if (src->info & GI_NOCOLORKEY) flags |= B_NOCOLORKEY;
    int dd = depth_of(dest), sd = depth_of(src);
    // A source with a blend table is not drawn onto a 32-bit destination.
    if (src->blend_table && dd == 32) return false;
    BlitOp op = op_for(flags);
    // Yields none for pairs without a loop, such as any 1-bit destination or a 32-bit source onto
    // 8 bits.
    job->loops = blit_choose_loops(dd, sd, op);
    if (!job->loops) return false;

    job->src = (const uint8_t *)src->data;
    // Buffers are compared, not graphs, so two graphs over the same pixels are covered too. The
    // copy lives as long as the job.
    if (dest->data == src->data) {   // drawing a graph onto itself reads the pixels as they were
        size_t bytes = (size_t)src->height * src->pitch;
        job->copy = malloc(bytes);
        if (!job->copy) return false;
        memcpy(job->copy, src->data, bytes);
        job->src = (const uint8_t *)job->copy;
    }
    BlitState &st = job->state;
    st = {};
    st.colour = drawing_colour(dd);
    if (sd == 8) {
        const Palette *p = palette_of(src);
        st.colorequiv = p ? p->colorequiv : default_colorequiv;
        const uint8_t *rgb = p ? p->rgb : gr_system_rgb();
        // Colours are cut to 5, 6 and 5 bits: (255, 128, 8) becomes 31, 32 and 1, packed as
        // 0xFC01.
        for (int i = 0; i < 256; i++)
            job->rgb565[i] = (uint16_t)(((rgb[i * 3] >> 3) << 11) | ((rgb[i * 3 + 1] >> 2) << 5) | (rgb[i * 3 + 2] >> 3));
        // The state points into the job itself, so it must not outlive the job.
        st.rgb565 = job->rgb565;
        // Plain 8-bit copies move the index unchanged; only sums and differences need the memo of
        // nearest colours.
        if (dd == 8 && op != BLIT_OP_KEY && op != BLIT_OP_ALL)
            st.op8 = blit_op8_memo(op == BLIT_OP_ADD || op == BLIT_OP_ADD_ALL);
    }
    return true;
}

void blit_mark_written(Graph *dest) {
    dest->modified = GRAPH_PIXELS_WRITTEN;
    dest->texture_stale = 1;
}

// ---- software gr_blit -------------------------------------------------------

static void soft_blit(Graph *dest, const Region *clip, int x, int y, int flags, Graph *graph) {
    BlitJob job;
    if (!blit_prepare(&job, dest, clip, flags, graph)) return;
    int cx, cy;
    bitmap_get_center(graph, &cx, &cy);
    int64_t w = graph->width, h = graph->height;
    // The centre is mirrored with the picture so that it still lands on x: in a graph 10 wide,
    // centre 2 becomes 7.
    if (flags & B_HMIRROR) cx = (int)(w - 1 - cx);
    if (flags & B_VMIRROR) cy = (int)(h - 1 - cy);
    // 64-bit arithmetic keeps positions near the int limits from overflowing before they are
    // clipped.
    int64_t left = (int64_t)x - cx, top = (int64_t)y - cy;
    int64_t l = std::max<int64_t>(left, job.x0), r = std::min<int64_t>(left + w - 1, job.x1);
    int64_t t = std::max<int64_t>(top, job.y0), b = std::min<int64_t>(top + h - 1, job.y1);
    if (r < l || b < t) return;
    int64_t skip_x = l - left, skip_y = t - top;
    bool hm = flags & B_HMIRROR, vm = flags & B_VMIRROR;
    // A vertical flip starts as many rows above the bottom as were clipped at the top, then walks
    // upwards through the negative pitch set below.
    int64_t srow = vm ? h - 1 - skip_y : skip_y;
    BlitRows rows;
    // Whole bytes per pixel are certain here, since loops exist only for 8-, 16- and 32-bit
    // destinations.
    rows.dst = (uint8_t *)dest->data + t * dest->pitch + l * (dest->format->depth / 8);
    rows.src = job.src + srow * graph->pitch;
    // The column is kept apart from the row pointer because 1-bit pixels share bytes. With left
    // -3, clip start 0 and width 10, skip_x is 3: the walk starts at column 3, or mirrored at 10 -
    // 1 - 3 = 6 going backwards.
    rows.sx = (int32_t)(hm ? w - 1 - skip_x : skip_x);
    rows.count = (int32_t)(r - l + 1);
    rows.rows = (int32_t)(b - t + 1);
    rows.dpitch = dest->pitch;
    // The cast comes before the minus sign because pitch is unsigned and would otherwise turn into
    // a large positive step.
    rows.spitch = vm ? -(intptr_t)graph->pitch : (intptr_t)graph->pitch;
    (hm ? job.loops->backward : job.loops->forward)(rows, job.state);
    // Reached only when at least one pixel was covered, so a fully clipped draw does not make the
    // textures stale.
    blit_mark_written(dest);
}

namespace {

bool is_screen(Graph *dest) { return !dest || dest == scrbitmap; }

}  // namespace

void gr_blit(Graph *dest, const Region *clip, int x, int y, int flags, int modr, int modg, int modb,
             Graph *graph) {
    if (!graph) return;
    // scrbitmap is passed instead of dest, which may be none. The colour modulation goes only this
    // way.
    if (is_screen(dest)) blit_screen(scrbitmap, clip, x, y, flags, modr, modg, modb, graph);
    else soft_blit(dest, clip, x, y, flags, graph);
}

void gr_rotated_blit(Graph *dest, const Region *clip, int x, int y, int flags, int angle, int size_x,
                     int size_y, int modr, int modg, int modb, Graph *graph) {
    // Sizes are percentages, and zero or negative ones are stopped here for both paths.
    if (!graph || size_x < 1 || size_y < 1) return;
    if (is_screen(dest)) blit_screen_rotated(scrbitmap, clip, x, y, flags, angle, size_x, size_y, modr, modg, modb, graph);
    else blit_rotated_soft(dest, clip, x, y, flags, angle, size_x, size_y, graph);
}
