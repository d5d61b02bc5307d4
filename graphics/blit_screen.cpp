// Renderer path: placement, clip, blend mode and modulation of each copy.
// A copy is either a renderer copy with the texture's modulation set, or
// (geometry batching on) the same rectangle, turned the same way about the
// same centre, as a quad of the screen batch with the modulation in its
// vertices.
#include "graphics/blit_screen.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "graphics/bitmap.h"
#include "graphics/blit.h"
#include "graphics/blit_quad.h"
#include "graphics/grlib.h"
#include "graphics/region.h"
#include "graphics/screen_batch.h"
#include "graphics/texture.h"
#include "graphics/texture_atlas.h"

namespace {

// Beyond this many pixels on a side a scaled copy is drawn as a clipped
// quad: renderers build intermediate pictures of the whole scaled size.
constexpr double MAX_COPY_SIDE = 16384.0;

// Renderer coordinates: doubles and wide sums limited to the int range.
int to_int(double v) { return v != v ? 0 : (int)std::clamp(v, -2147483648.0, 2147483647.0); }

// The clip rectangle of a region; without one the whole screen.
SDL_Rect clip_rect(SDL_Renderer *r, const Region *clip) {
    if (clip) return {clip->x, clip->y, clip->x2 - clip->x + 1, clip->y2 - clip->y + 1};
    SDL_Rect rect = {0, 0, 0, 0};
    if (scrbitmap) {
        rect.w = (int)scrbitmap->width, rect.h = (int)scrbitmap->height;
    } else {
        SDL_RenderGetLogicalSize(r, &rect.w, &rect.h);
        if (rect.w <= 0 || rect.h <= 0) SDL_GetRendererOutputSize(r, &rect.w, &rect.h);
    }
    return rect;
}

SDL_BlendMode blend_mode_for(int flags) {
    if (flags & B_ABLEND) return SDL_BLENDMODE_ADD;
    if (flags & B_MBLEND) return SDL_BLENDMODE_MOD;
    if (flags & B_NOCOLORKEY) return SDL_BLENDMODE_NONE;
    return SDL_BLENDMODE_BLEND;
}

// Colour and alpha modulation of a copy.
SDL_Color modulation(int flags, int modr, int modg, int modb) {
    return {(uint8_t)(modr & 0xff), (uint8_t)(modg & 0xff), (uint8_t)(modb & 0xff),
            (flags & B_ALPHA) ? (uint8_t)((flags >> 8) & 0xff) : (uint8_t)255};
}

int flips_for(int flags) {
    int flip = SDL_FLIP_NONE;
    if (flags & B_HMIRROR) flip |= SDL_FLIP_HORIZONTAL;
    if (flags & B_VMIRROR) flip |= SDL_FLIP_VERTICAL;
    return flip;
}

// The part of a texture a copy reads: all of it, or a graph's rectangle in
// an atlas page.
struct Source {
    SDL_Texture *texture;
    const SDL_Rect *rect = nullptr;   // none: the whole texture
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// The source of a graph's main texture.
Source main_source(const Graph *g, SDL_Rect *rect) {
    Source s{g->texture};
    int side;
    if (!gr_atlas_source(g, rect, &side)) return s;
    s.rect = rect;
    s.u0 = (float)rect->x / side, s.u1 = (float)(rect->x + rect->w) / side;
    s.v0 = (float)rect->y / side, s.v1 = (float)(rect->y + rect->h) / side;
    return s;
}

// One copy of a source onto `rect`, turned `angle` degrees clockwise about
// `centre` (relative to the rectangle; none: no turn).
void copy_texture(SDL_Renderer *r, const Source &src, int flags, SDL_Color mod, const SDL_Rect &rect, double angle,
                  const SDL_Point *centre, int flip) {
    if (!gr_batch_geometry()) {
        SDL_Texture *t = src.texture;
        SDL_SetTextureBlendMode(t, blend_mode_for(flags));
        SDL_SetTextureAlphaMod(t, mod.a);
        SDL_SetTextureColorMod(t, mod.r, mod.g, mod.b);
        SDL_RenderCopyEx(r, t, src.rect, &rect, angle, centre, (SDL_RendererFlip)flip);
        return;
    }
    float u0 = src.u0, u1 = src.u1, v0 = src.v0, v1 = src.v1;
    if (flip & SDL_FLIP_HORIZONTAL) std::swap(u0, u1);
    if (flip & SDL_FLIP_VERTICAL) std::swap(v0, v1);
    const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    const float w = (float)rect.w, h = (float)rect.h;
    SDL_FPoint pos[4];
    if (!centre || angle == 0.0) {
        const float x = (float)rect.x, y = (float)rect.y;
        pos[0] = {x, y}, pos[1] = {x + w, y}, pos[2] = {x + w, y + h}, pos[3] = {x, y + h};
    } else {
        const double rad = angle * M_PI / 180.0;
        const float c = (float)std::cos(rad), s = (float)std::sin(rad);
        const float cx = (float)centre->x, cy = (float)centre->y;
        const float ox = (float)rect.x + cx, oy = (float)rect.y + cy;
        const float dx[4] = {-cx, w - cx, w - cx, -cx}, dy[4] = {-cy, -cy, h - cy, h - cy};
        for (int i = 0; i < 4; i++) pos[i] = {ox + dx[i] * c - dy[i] * s, oy + dx[i] * s + dy[i] * c};
    }
    gr_batch_quad(r, src.texture, blend_mode_for(flags), mod, pos, uv);
}

void mark_screen_drawn(Graph *dest) {
    if (dest) dest->modified = GRAPH_PIXELS_WRITTEN;
}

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

}  // namespace

void blit_screen(Graph *dest, const Region *clip, int x, int y, int flags, int modr, int modg, int modb,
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
    int flip = flips_for(flags);
    SDL_Color mod = modulation(flags, modr, modg, modb);
    gr_batch_clip(renderer, clip_rect(renderer, clip));
    SDL_Rect atlas_rect;
    copy_texture(renderer, main_source(graph, &atlas_rect), flags, mod, rect, 0.0, nullptr, flip);
    for (TexturePiece *p = graph->pieces; p; p = p->next) {
        if (!p->texture) continue;
        SDL_Rect pr = {to_int((double)x - cx + p->x), to_int((double)y - cy + p->y), 0, 0};
        SDL_QueryTexture(p->texture, nullptr, nullptr, &pr.w, &pr.h);
        copy_texture(renderer, Source{p->texture}, flags, mod, pr, 0.0, nullptr, flip);
    }
    mark_screen_drawn(dest);
}

void blit_screen_rotated(Graph *dest, const Region *clip, int x, int y, int flags, int angle, int size_x,
                         int size_y, int modr, int modg, int modb, Graph *graph) {
    if (!bitmap_texture_ready(graph)) return;
    SDL_Renderer *renderer = gr_texture_renderer();
    QuadCopy c = rotated_copy(graph, x, y, flags, angle, size_x, size_y);
    SDL_Rect clip_to = clip_rect(renderer, clip);
    gr_batch_clip(renderer, clip_to);
    SDL_Color mod = modulation(flags, modr, modg, modb);
    if (c.w > MAX_COPY_SIDE || c.h > MAX_COPY_SIDE) {
        gr_batch_flush();
        gr_quad_draw_pixels(renderer, graph, c, clip_to, mod, blend_mode_for(flags));
    } else {
        SDL_Rect rect = {to_int(c.x), to_int(c.y), to_int(c.w), to_int(c.h)};
        SDL_Point centre = {to_int(c.cx), to_int(c.cy)};
        SDL_Rect atlas_rect;
        copy_texture(renderer, main_source(graph, &atlas_rect), flags, mod, rect, c.angle, &centre, c.flip);
    }
    if (graph->pieces) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "WARNING: GRAPH %d is larger than supported by your graphics card.\n",
                     graph->code);
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "         Such graphics can only be displayed correctly if not rotated\n");
    }
    mark_screen_drawn(dest);
}
