// mod_draw primitives (see mod_draw.h). The target graph is remembered by
// its (file, graph) numbers and looked up at every primitive, so a graph
// unloaded since DRAWING_MAP is never written: the primitive draws nothing.
#include "modules/mod_draw/mod_draw.h"

#include <cstdint>

#include "assets/draw.h"
#include "graphics/colour.h"
#include "graphics/grlib.h"
#include "modules/mod_draw/mod_draw_objects.h"

namespace {

// Sends every shape call through one dispatcher, which either paints at once into a chosen graph
// or registers a persistent screen drawing. moddraw_drawing_map and moddraw_drawing_z both set
// has_target, so whichever ran last decides where later shapes go. Colour, alpha and stipple go
// into state outside these variables, so they must be set before the shape call.
bool has_target = false;
int target_file = 0, target_graph = 0;
// Read only when a screen drawing is made, so a later change leaves existing drawings at their
// depth.
int drawing_z = -512;

// Draws into the target graph (1), or makes a screen drawing (its handle).
int primitive(int type, const int *p, int count, int level) {
    // Zero-filled because callers pass 3, 4 or 8 values, while moddraw_drawing_new copies all
    // eight.
    int32_t c[8] = {};
    for (int i = 0; i < count; i++) c[i] = p[i];
    if (!has_target) return moddraw_drawing_new(type, c, level, drawing_z);
    Graph *g = bitmap_get(target_file, target_graph);
    if (!g) return 1;
    switch (type) {
    // Programs give two end points but the draw call takes a start and an offset: (10, 20) to (50,
    // 25) passes 40 and 5.
    case DRAWING_LINE: draw_line(g, nullptr, c[0], c[1], moddraw_delta(c[2], c[0]), moddraw_delta(c[3], c[1])); break;
    case DRAWING_RECT: draw_rectangle(g, nullptr, c[0], c[1], moddraw_delta(c[2], c[0]), moddraw_delta(c[3], c[1])); break;
    case DRAWING_BOX: draw_box(g, nullptr, c[0], c[1], moddraw_delta(c[2], c[0]), moddraw_delta(c[3], c[1])); break;
    case DRAWING_CIRCLE: draw_circle(g, nullptr, c[0], c[1], c[2]); break;
    case DRAWING_FCIRCLE: draw_fcircle(g, nullptr, c[0], c[1], c[2]); break;
    default: draw_bezier(g, nullptr, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], level); break;
    }
    return 1;
}

}  // namespace

void moddraw_reset() {
    has_target = false;
    drawing_z = -512;
}

int moddraw_drawing_map(Instance *, int *p) {
    // Numbers that name no graph clear the flag, so later shapes become screen drawings.
    has_target = bitmap_get(p[0], p[1]) != nullptr;
    target_file = p[0], target_graph = p[1];
    return 1;
}

int moddraw_drawing_color(Instance *, int *p) {
    gr_setcolor((uint32_t)p[0]);
    return 1;
}

int moddraw_drawing_alpha(Instance *, int *p) {
    gr_setalpha(p[0]);
    return 1;
}

int moddraw_drawing_stipple(Instance *, int *p) {
    drawing_stipple = (uint32_t)p[0];
    return 1;
}

int moddraw_drawing_z(Instance *, int *p) {
    drawing_z = p[0];
    has_target = false;
    return 1;
}

int moddraw_draw_line(Instance *, int *p) { return primitive(DRAWING_LINE, p, 4, 0); }
int moddraw_draw_rect(Instance *, int *p) { return primitive(DRAWING_RECT, p, 4, 0); }
int moddraw_draw_box(Instance *, int *p) { return primitive(DRAWING_BOX, p, 4, 0); }
int moddraw_draw_circle(Instance *, int *p) { return primitive(DRAWING_CIRCLE, p, 3, 0); }
int moddraw_draw_fcircle(Instance *, int *p) { return primitive(DRAWING_FCIRCLE, p, 3, 0); }
// The ninth parameter is the level, passed apart from the eight coordinates.
int moddraw_draw_curve(Instance *, int *p) { return primitive(DRAWING_CURVE, p, 8, p[8]); }

int moddraw_delete_draw(Instance *, int *p) {
    // Handles start at 1, which leaves 0 free to mean all drawings.
    if (p[0] == 0) moddraw_drawing_delete_all();
    else moddraw_drawing_delete(p[0]);
    return 1;
}

int moddraw_move_draw(Instance *, int *p) {
    moddraw_drawing_move(p[0], p[1], p[2]);
    return 1;
}
