// Persistent screen drawings (see mod_draw_objects.h). Records live in a
// handle table, so a stale handle answers nothing; the newest drawing is
// kept first in the list of all drawings.
//
// The screen is shown through the renderer, so a drawing is drawn in
// software into a transparent 32-bit scratch graph covering its box on the
// screen (kept with the drawing and reused while the box keeps its size),
// which is then blitted onto the screen at the box's corner, with the
// drawing alpha applied by the renderer.
#include "modules/mod_draw/mod_draw_objects.h"

#include <algorithm>
#include <new>

#include "assets/draw.h"
#include "graphics/bitmap.h"
#include "graphics/blit.h"
#include "graphics/clear.h"
#include "graphics/colour.h"
#include "graphics/grlib.h"
#include "core/handles.h"
#include "graphics/region.h"
#include "render/render_object.h"
#include "render/video.h"

namespace {

struct Drawing {
    int32_t type;
    int32_t c[8];
    int32_t level;
    uint8_t color8;
    uint16_t color16;
    uint32_t color32;
    RenderObject *object;
    Drawing *prev, *next;
    Graph *scratch;
};

HandleTable<Drawing> drawings;
Drawing *first_drawing = nullptr;

int clamp_int(int64_t v) { return (int)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); }

Region box_of(const Drawing &d) {
    const int32_t *c = d.c;
    switch (d.type) {
    case DRAWING_CIRCLE:
    case DRAWING_FCIRCLE: {
        const int r = std::max(c[2], 0);   // a negative radius draws nothing: the centre box
        return Region{clamp_int((int64_t)c[0] - r), clamp_int((int64_t)c[1] - r),
                      clamp_int((int64_t)c[0] + r), clamp_int((int64_t)c[1] + r)};
    }
    case DRAWING_CURVE: return Region{std::min(c[0], c[6]), std::min(c[1], c[7]), std::max(c[0], c[6]), std::max(c[1], c[7])};
    default: return Region{std::min(c[0], c[2]), std::min(c[1], c[3]), std::max(c[0], c[2]), std::max(c[1], c[3])};
    }
}

int drawing_info(void *user, Region *bbox, RenderObject *, int *ready) {
    const Region b = box_of(*(Drawing *)user);
    *ready = 1;
    if (b.x == bbox->x && b.y == bbox->y && b.x2 == bbox->x2 && b.y2 == bbox->y2) return 1;
    *bbox = b;
    return 0;
}

// The scratch graph for a w x h box: the drawing's own when it has that
// size, else a new one with its centre at the top-left corner.
Graph *scratch_for(Drawing &d, int w, int h) {
    if (d.scratch && (int)d.scratch->width == w && (int)d.scratch->height == h) return d.scratch;
    bitmap_destroy(d.scratch);
    d.scratch = bitmap_new(0, w, h, 32);
    if (d.scratch && !bitmap_add_cpoint(d.scratch, 0, 0)) {
        bitmap_destroy(d.scratch);
        d.scratch = nullptr;
    }
    return d.scratch;
}

// Draws the primitive into g with every coordinate shifted by (-ox, -oy).
void draw_shape(const Drawing &d, Graph *g, int ox, int oy) {
    const int32_t *c = d.c;
    const int x1 = moddraw_delta(c[0], ox), y1 = moddraw_delta(c[1], oy);
    const int x2 = moddraw_delta(c[2], ox), y2 = moddraw_delta(c[3], oy);
    switch (d.type) {
    case DRAWING_LINE: draw_line(g, nullptr, x1, y1, moddraw_delta(x2, x1), moddraw_delta(y2, y1)); break;
    case DRAWING_RECT: draw_rectangle(g, nullptr, x1, y1, moddraw_delta(x2, x1), moddraw_delta(y2, y1)); break;
    case DRAWING_BOX: draw_box(g, nullptr, x1, y1, moddraw_delta(x2, x1), moddraw_delta(y2, y1)); break;
    case DRAWING_CIRCLE: draw_circle(g, nullptr, x1, y1, c[2]); break;
    case DRAWING_FCIRCLE: draw_fcircle(g, nullptr, x1, y1, c[2]); break;
    case DRAWING_CURVE:
        draw_bezier(g, nullptr, x1, y1, x2, y2, moddraw_delta(c[4], ox), moddraw_delta(c[5], oy), moddraw_delta(c[6], ox), moddraw_delta(c[7], oy), d.level);
        break;
    }
}

void drawing_draw(void *user, Region *clip) {
    Drawing &d = *(Drawing *)user;
    // The part of the screen the drawing can touch (a curve may leave its box).
    Region box = d.type == DRAWING_CURVE ? Region{0, 0, scr_width - 1, scr_height - 1} : box_of(d);
    box.x = std::max(box.x, 0), box.y = std::max(box.y, 0);
    box.x2 = std::min(box.x2, scr_width - 1), box.y2 = std::min(box.y2, scr_height - 1);
    if (box.x2 < box.x || box.y2 < box.y) return;
    Graph *g = scratch_for(d, box.x2 - box.x + 1, box.y2 - box.y + 1);
    if (!g) return;
    gr_clear(g);
    // The shape goes opaque into the scratch graph and the renderer applies
    // the translucency once per pixel: alpha x the colour's own alpha.
    const uint32_t s32 = pixel_color32;
    const int alpha = pixel_alpha, c = alpha * (int)(d.color32 >> 24) / 255;
    pixel_color32 = d.color32 | 0xff000000u;
    if (alpha != 255) gr_setalpha(255);
    draw_shape(d, g, box.x, box.y);
    pixel_color32 = s32;
    if (alpha != 255) gr_setalpha(alpha);
    const int flags = c == 255 ? 0 : B_ALPHA | c << 8;
    gr_blit(nullptr, clip, box.x, box.y, flags, 255, 255, 255, g);
}

void destroy(Drawing *d) {
    gr_destroy_object(d->object);
    if (d->prev) d->prev->next = d->next;
    else first_drawing = d->next;
    if (d->next) d->next->prev = d->prev;
    drawings.remove(d);
    bitmap_destroy(d->scratch);
    delete d;
}

}  // namespace

int moddraw_drawing_new(int type, const int32_t coords[8], int level, int z) {
    Drawing *d = new (std::nothrow) Drawing{};
    if (!d) return -1;
    d->type = type;
    std::copy(coords, coords + 8, d->c);
    d->level = level;
    d->color8 = pixel_color8, d->color16 = pixel_color16, d->color32 = pixel_color32;
    const int handle = drawings.add(d);
    d->object = handle ? gr_new_object(z, drawing_info, drawing_draw, d) : nullptr;
    if (!d->object) {
        drawings.remove(d);
        delete d;
        return -1;
    }
    d->next = first_drawing;
    if (first_drawing) first_drawing->prev = d;
    first_drawing = d;
    return handle;
}

int moddraw_drawing_move(int handle, int x, int y) {
    Drawing *d = drawings.get(handle);
    if (!d) return 0;
    const int dx = moddraw_delta(x, d->c[0]), dy = moddraw_delta(y, d->c[1]);
    const bool circle = d->type == DRAWING_CIRCLE || d->type == DRAWING_FCIRCLE;
    const int points = circle ? 1 : d->type == DRAWING_CURVE ? 4 : 2;
    for (int i = 0; i < points; i++) {
        d->c[2 * i] = (int)((uint32_t)d->c[2 * i] + (uint32_t)dx);
        d->c[2 * i + 1] = (int)((uint32_t)d->c[2 * i + 1] + (uint32_t)dy);
    }
    return 1;
}

int moddraw_drawing_delete(int handle) {
    Drawing *d = drawings.get(handle);
    if (!d) return 0;
    destroy(d);
    return 1;
}

void moddraw_drawing_delete_all() {
    while (first_drawing) destroy(first_drawing);
}

int moddraw_drawing_count() {
    int n = 0;
    for (Drawing *d = first_drawing; d; d = d->next) n++;
    return n;
}
