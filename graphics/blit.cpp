// Blit dispatch: the renderer path for the screen graph, the software path
// (clipping, source walk, loop choice) for every other graph.
#include "graphics/blit.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cmath>

#include "graphics/bitmap.h"
#include "graphics/blit_loops.h"
#include "graphics/blit_quad.h"
#include "graphics/colour.h"
#include "graphics/grlib.h"
#include "graphics/palette.h"
#include "graphics/pixel_format.h"
#include "graphics/region.h"
#include "graphics/texture.h"

namespace {

int depth_of(const Graph *g) { return g->format ? g->format->depth : 0; }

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
    job->copy = nullptr;
    if (!dest || !src || !dest->data || !src->data || !dest->format || !src->format) return false;
    job->x0 = 0, job->y0 = 0, job->x1 = (int32_t)dest->width - 1, job->y1 = (int32_t)dest->height - 1;
    if (clip) {
        job->x0 = std::max(clip->x, 0), job->y0 = std::max(clip->y, 0);
        job->x1 = std::min(clip->x2, job->x1), job->y1 = std::min(clip->y2, job->y1);
    }
    if (job->x1 < job->x0 || job->y1 < job->y0) return false;
    if (src->modified == GRAPH_PIXELS_WRITTEN) bitmap_analyze(src);
    if (src->info & GI_NOCOLORKEY) flags |= B_NOCOLORKEY;
    int dd = depth_of(dest), sd = depth_of(src);
    if (src->blend_table && dd == 32) return false;
    BlitOp op = op_for(flags);
    job->loops = blit_choose_loops(dd, sd, op);
    if (!job->loops) return false;

    job->src = (const uint8_t *)src->data;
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
        for (int i = 0; i < 256; i++)
            job->rgb565[i] = (uint16_t)(((rgb[i * 3] >> 3) << 11) | ((rgb[i * 3 + 1] >> 2) << 5) | (rgb[i * 3 + 2] >> 3));
        st.rgb565 = job->rgb565;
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
    if (flags & B_HMIRROR) cx = (int)(w - 1 - cx);
    if (flags & B_VMIRROR) cy = (int)(h - 1 - cy);
    int64_t left = (int64_t)x - cx, top = (int64_t)y - cy;
    int64_t l = std::max<int64_t>(left, job.x0), r = std::min<int64_t>(left + w - 1, job.x1);
    int64_t t = std::max<int64_t>(top, job.y0), b = std::min<int64_t>(top + h - 1, job.y1);
    if (r < l || b < t) return;
    int64_t skip_x = l - left, skip_y = t - top;
    bool hm = flags & B_HMIRROR, vm = flags & B_VMIRROR;
    int64_t srow = vm ? h - 1 - skip_y : skip_y;
    BlitRows rows;
    rows.dst = (uint8_t *)dest->data + t * dest->pitch + l * (dest->format->depth / 8);
    rows.src = job.src + srow * graph->pitch;
    rows.sx = (int32_t)(hm ? w - 1 - skip_x : skip_x);
    rows.count = (int32_t)(r - l + 1);
    rows.rows = (int32_t)(b - t + 1);
    rows.dpitch = dest->pitch;
    rows.spitch = vm ? -(intptr_t)graph->pitch : (intptr_t)graph->pitch;
    (hm ? job.loops->backward : job.loops->forward)(rows, job.state);
    blit_mark_written(dest);
}

// ---- renderer path ------------------------------------------------------------

namespace {

// Saves the renderer's clip and sets the blit's; restores it on exit.
struct ScreenClip {
    SDL_Renderer *renderer;
    bool had;
    SDL_Rect old, rect;
    ScreenClip(SDL_Renderer *r, const Region *clip) : renderer(r) {
        had = SDL_RenderIsClipEnabled(r);
        SDL_RenderGetClipRect(r, &old);
        if (clip) {
            rect = {clip->x, clip->y, clip->x2 - clip->x + 1, clip->y2 - clip->y + 1};
        } else {
            rect = {0, 0, 0, 0};
            if (scrbitmap) {
                rect.w = (int)scrbitmap->width, rect.h = (int)scrbitmap->height;
            } else {
                SDL_RenderGetLogicalSize(r, &rect.w, &rect.h);
                if (rect.w <= 0 || rect.h <= 0) SDL_GetRendererOutputSize(r, &rect.w, &rect.h);
            }
        }
        SDL_RenderSetClipRect(r, &rect);
    }
    ~ScreenClip() { SDL_RenderSetClipRect(renderer, had ? &old : nullptr); }
};

// Renderer coordinates: doubles and wide sums limited to the int range.
int to_int(double v) { return v != v ? 0 : (int)std::clamp(v, -2147483648.0, 2147483647.0); }

SDL_BlendMode blend_mode_for(int flags) {
    if (flags & B_ABLEND) return SDL_BLENDMODE_ADD;
    if (flags & B_MBLEND) return SDL_BLENDMODE_MOD;
    if (flags & B_NOCOLORKEY) return SDL_BLENDMODE_NONE;
    return SDL_BLENDMODE_BLEND;
}

void set_modulation(SDL_Texture *t, int flags, int modr, int modg, int modb) {
    SDL_SetTextureBlendMode(t, blend_mode_for(flags));
    SDL_SetTextureAlphaMod(t, (flags & B_ALPHA) ? (uint8_t)((flags >> 8) & 0xff) : 255);
    SDL_SetTextureColorMod(t, (uint8_t)(modr & 0xff), (uint8_t)(modg & 0xff), (uint8_t)(modb & 0xff));
}

int flips_for(int flags) {
    int flip = SDL_FLIP_NONE;
    if (flags & B_HMIRROR) flip |= SDL_FLIP_HORIZONTAL;
    if (flags & B_VMIRROR) flip |= SDL_FLIP_VERTICAL;
    return flip;
}

void mark_screen_drawn(Graph *dest) {
    if (dest) dest->modified = GRAPH_PIXELS_WRITTEN;
}

void screen_blit(Graph *dest, const Region *clip, int x, int y, int flags, int modr, int modg, int modb,
                 Graph *graph) {
    if (!bitmap_texture_ready(graph)) return;
    SDL_Renderer *renderer = gr_texture_renderer();
    int cx, cy;
    bitmap_get_center(graph, &cx, &cy);
    int maxw = gr_texture_max_width(), maxh = gr_texture_max_height();
    int w = (int)graph->width, h = (int)graph->height;
    SDL_Rect rect = {to_int((double)x - cx), to_int((double)y - cy), maxw > 0 ? std::min(w, maxw) : w,
                     maxh > 0 ? std::min(h, maxh) : h};
    if (flags & B_HMIRROR) rect.x = to_int((double)x + cx - w);
    if (flags & B_VMIRROR) rect.y = to_int((double)y + cy - h);
    SDL_RendererFlip flip = (SDL_RendererFlip)flips_for(flags);
    ScreenClip sc(renderer, clip);
    set_modulation(graph->texture, flags, modr, modg, modb);
    SDL_RenderCopyEx(renderer, graph->texture, nullptr, &rect, 0.0, nullptr, flip);
    for (TexturePiece *p = graph->pieces; p; p = p->next) {
        if (!p->texture) continue;
        SDL_Rect pr = {to_int((double)x - cx + p->x), to_int((double)y - cy + p->y), 0, 0};
        SDL_QueryTexture(p->texture, nullptr, nullptr, &pr.w, &pr.h);
        set_modulation(p->texture, flags, modr, modg, modb);
        SDL_RenderCopyEx(renderer, p->texture, nullptr, &pr, 0.0, nullptr, flip);
    }
    mark_screen_drawn(dest);
}

// Beyond this many pixels on a side a scaled copy is drawn as a clipped
// quad: renderers build intermediate pictures of the whole scaled size.
constexpr double MAX_COPY_SIDE = 16384.0;

// The renderer copy of a rotated/scaled draw, in doubles truncated where
// the integer rectangle is (so the usual path keeps its exact values).
QuadCopy rotated_copy(const Graph *graph, int x, int y, int flags, int angle, int size_x, int size_y) {
    double w = graph->width, h = graph->height;
    QuadCopy c{};
    c.w = std::trunc(w * size_x * 0.01), c.h = std::trunc(h * size_y * 0.01);
    if (graph->cpoint_count && !(graph->cpoints[0].x == CPOINT_UNDEFINED && graph->cpoints[0].y == CPOINT_UNDEFINED)) {
        c.cx = std::trunc(graph->cpoints[0].x * size_x * 0.01), c.cy = std::trunc(graph->cpoints[0].y * size_y * 0.01);
    } else {
        c.cx = std::trunc(w * size_x * 0.005), c.cy = std::trunc(h * size_y * 0.005);
    }
    c.x = (double)x - c.cx, c.y = (double)y - c.cy;
    double phi = angle * 1.7453292519943298e-8;
    c.angle = -(double)angle / 1000.0;
    if (flags & B_HMIRROR) {
        double r = c.w - 2.0 * c.cx;
        c.x = std::trunc(c.x - r * cos(phi));
        c.y = std::trunc(c.y - r * sin(phi));
        c.cx = c.w - c.cx;
        c.flip |= SDL_FLIP_HORIZONTAL;
        c.angle = -c.angle;
    }
    if (flags & B_VMIRROR) {
        double r = c.h - 2.0 * c.cy;
        c.x = std::trunc(c.x + r * sin(phi));
        c.y = std::trunc(c.y - r * cos(phi));
        c.cy = c.h - c.cy;
        c.flip |= SDL_FLIP_VERTICAL;
        c.angle = -c.angle;
    }
    return c;
}

void screen_rotated_blit(Graph *dest, const Region *clip, int x, int y, int flags, int angle, int size_x,
                         int size_y, int modr, int modg, int modb, Graph *graph) {
    if (!bitmap_texture_ready(graph)) return;
    SDL_Renderer *renderer = gr_texture_renderer();
    QuadCopy c = rotated_copy(graph, x, y, flags, angle, size_x, size_y);
    ScreenClip sc(renderer, clip);
    set_modulation(graph->texture, flags, modr, modg, modb);
    if (c.w > MAX_COPY_SIDE || c.h > MAX_COPY_SIDE) {
        uint8_t alpha = (flags & B_ALPHA) ? (uint8_t)((flags >> 8) & 0xff) : 255;
        SDL_Color mod = {(uint8_t)(modr & 0xff), (uint8_t)(modg & 0xff), (uint8_t)(modb & 0xff), alpha};
        gr_quad_draw_pixels(renderer, graph, c, sc.rect, mod, blend_mode_for(flags));
    } else {
        SDL_Rect rect = {to_int(c.x), to_int(c.y), to_int(c.w), to_int(c.h)};
        SDL_Point centre = {to_int(c.cx), to_int(c.cy)};
        SDL_RenderCopyEx(renderer, graph->texture, nullptr, &rect, c.angle, &centre, (SDL_RendererFlip)c.flip);
    }
    if (graph->pieces) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "WARNING: GRAPH %d is larger than supported by your graphics card.\n",
                     graph->code);
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "         Such graphics can only be displayed correctly if not rotated\n");
    }
    mark_screen_drawn(dest);
}

bool is_screen(Graph *dest) { return !dest || dest == scrbitmap; }

}  // namespace

void gr_blit(Graph *dest, const Region *clip, int x, int y, int flags, int modr, int modg, int modb,
             Graph *graph) {
    if (!graph) return;
    if (is_screen(dest)) screen_blit(scrbitmap, clip, x, y, flags, modr, modg, modb, graph);
    else soft_blit(dest, clip, x, y, flags, graph);
}

void gr_rotated_blit(Graph *dest, const Region *clip, int x, int y, int flags, int angle, int size_x,
                     int size_y, int modr, int modg, int modb, Graph *graph) {
    if (!graph || size_x < 1 || size_y < 1) return;
    if (is_screen(dest)) screen_rotated_blit(scrbitmap, clip, x, y, flags, angle, size_x, size_y, modr, modg, modb, graph);
    else blit_rotated_soft(dest, clip, x, y, flags, angle, size_x, size_y, graph);
}
