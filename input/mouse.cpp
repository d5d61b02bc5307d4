// libmouse: the per-frame mouse handler and the pointer's render object.
#include "input/mouse.h"

#include <SDL.h>

#include "core/fixup.h"
#include "graphics/bitmap.h"
#include "graphics/blit.h"
#include "graphics/grlib.h"
#include "render/render_object.h"
#include "render/video.h"

FixupRows mouse_vars;

namespace {

constexpr int32_t NO_CENTER = 0x7fff;
constexpr int EVENT_BATCH = 64;

// Defaults of the members, used while the structure is unbound.
int32_t scratch[MOUSE_MEMBERS] = {99999, 99999, -512, 0, 0, 0, 100, 0, 0,
                                  0, 0, 0, 0, 0, 255, 255, 255};

bool is_byte(MouseMember m) { return m >= MOUSE_MODR; }


// Module state: the position at the end of the previous frame, the
// pointer object's handle, the graph its info call found, and the values
// it was last drawn with.
int last_x = -1, last_y = -1;
int object_handle = 0;
Graph *pointer_graph = nullptr;

// The members compared for the change report, then control point 0.
constexpr MouseMember compared[] = {MOUSE_X, MOUSE_Y, MOUSE_Z, MOUSE_FILE, MOUSE_GRAPH,
                                    MOUSE_ANGLE, MOUSE_SIZE, MOUSE_FLAGS, MOUSE_REGION};
constexpr int COMPARED = sizeof(compared) / sizeof(compared[0]);
int32_t drawn[COMPARED];
int32_t drawn_cx = NO_CENTER, drawn_cy = NO_CENTER;
bool drawn_valid = false;

void centre_of(const Graph *g, int32_t *cx, int32_t *cy) {
    if (g->cpoint_count > 0 && g->cpoints) {
        *cx = g->cpoints[0].x;
        *cy = g->cpoints[0].y;
    } else {
        *cx = *cy = NO_CENTER;
    }
}

bool changed_since_drawn(const Graph *g) {
    if (!drawn_valid || g->modified != GRAPH_UNCHANGED) return true;
    for (int i = 0; i < COMPARED; i++)
        if (mouse_get(compared[i]) != drawn[i]) return true;
    int32_t cx, cy;
    centre_of(g, &cx, &cy);
    return g->cpoint_count > 0 && (cx != drawn_cx || cy != drawn_cy);
}

void remember_drawn(const Graph *g) {
    for (int i = 0; i < COMPARED; i++) drawn[i] = mouse_get(compared[i]);
    centre_of(g, &drawn_cx, &drawn_cy);
    drawn_valid = true;
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Moves the system pointer to a screen position; the window position is
// the screen position scaled by the renderer's logical size, so the motion
// events that come back hold the same screen position.
void warp_pointer(int x, int y) {
    if (!window) return;
    int wx = x, wy = y;
    if (renderer) SDL_RenderLogicalToWindow(renderer, (float)x, (float)y, &wx, &wy);
    SDL_WarpMouseInWindow(window, wx, wy);
}

constexpr MouseMember button_member[] = {MOUSE_LEFT, MOUSE_MIDDLE, MOUSE_RIGHT};

void take_event(const SDL_Event &e, int w, int h) {
    switch (e.type) {
    case SDL_MOUSEMOTION:
        mouse_set(MOUSE_X, clamp(e.motion.x, 0, w));
        mouse_set(MOUSE_Y, clamp(e.motion.y, 0, h));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.button >= 1 && e.button.button <= 3)
            mouse_set(button_member[e.button.button - 1], e.type == SDL_MOUSEBUTTONDOWN ? 1 : 0);
        break;
    case SDL_MOUSEWHEEL:
        if (e.wheel.y > 0) mouse_set(MOUSE_WHEELUP, mouse_get(MOUSE_WHEELUP) + 1);
        if (e.wheel.y < 0) mouse_set(MOUSE_WHEELDOWN, mouse_get(MOUSE_WHEELDOWN) + 1);
        break;
    default:
        break;
    }
}

int region_number() {
    const int n = mouse_get(MOUSE_REGION);
    return n >= 0 && n < REGION_COUNT ? n : 0;
}

}  // namespace

int mouse_get(MouseMember m) {
    if (m < 0 || m >= MOUSE_MEMBERS) return 0;
    // The program's variable when its row is bound with the member's width,
    // else the scratch slot.
    const DlVarFixup &f = mouse_vars[m];
    if (is_byte(m)) return fixup_global<uint8_t>(f, (uint8_t)scratch[m]);
    return fixup_global<int32_t>(f, scratch[m]);
}

void mouse_set(MouseMember m, int value) {
    if (m < 0 || m >= MOUSE_MEMBERS) return;
    const DlVarFixup &f = mouse_vars[m];
    const bool stored = is_byte(m) ? fixup_set_global<uint8_t>(f, (uint8_t)value) : fixup_set_global<int32_t>(f, value);
    if (!stored) scratch[m] = is_byte(m) ? (uint8_t)value : value;
}

void mouse_handler(void) {
    if (!scr_initialized) return;
    const int w = scr_width, h = scr_height;

    const int x = mouse_get(MOUSE_X), y = mouse_get(MOUSE_Y);
    if ((last_x != -1 && x != last_x) || (last_y != -1 && y != last_y)) warp_pointer(x, y);

    mouse_set(MOUSE_WHEELUP, 0);
    mouse_set(MOUSE_WHEELDOWN, 0);

    SDL_Event events[EVENT_BATCH];
    int n;
    while ((n = SDL_PeepEvents(events, EVENT_BATCH, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEWHEEL)) > 0)
        for (int i = 0; i < n; i++) take_event(events[i], w, h);

    last_x = mouse_get(MOUSE_X);
    last_y = mouse_get(MOUSE_Y);
}

int mouse_info(void *, Region *bbox, RenderObject *object, int *ready) {
    object->z = mouse_get(MOUSE_Z);
    *ready = 0;
    pointer_graph = nullptr;
    const int graph = mouse_get(MOUSE_GRAPH);
    if (graph <= 0) return 0;
    Graph *g = bitmap_get(mouse_get(MOUSE_FILE), graph);
    if (!g) return 0;
    pointer_graph = g;
    *ready = 1;
    if (!changed_since_drawn(g)) return 0;
    remember_drawn(g);
    const int size = mouse_get(MOUSE_SIZE);
    gr_get_bbox(bbox, nullptr, mouse_get(MOUSE_X), mouse_get(MOUSE_Y), mouse_get(MOUSE_FLAGS),
                mouse_get(MOUSE_ANGLE), size, size, g);
    return 1;
}

void mouse_draw(void *, Region *clip) {
    // Resolved again: a graph unloaded since the info call is never touched.
    Graph *g = pointer_graph ? bitmap_get(mouse_get(MOUSE_FILE), mouse_get(MOUSE_GRAPH)) : nullptr;
    if (!g) return;
    Region box = regions[region_number()];
    if (clip) region_union(&box, clip);
    const int x = mouse_get(MOUSE_X), y = mouse_get(MOUSE_Y), flags = mouse_get(MOUSE_FLAGS);
    const int angle = mouse_get(MOUSE_ANGLE), size = mouse_get(MOUSE_SIZE);
    const int mr = mouse_get(MOUSE_MODR), mg = mouse_get(MOUSE_MODG), mb = mouse_get(MOUSE_MODB);
    if (angle != 0 || size != 100)
        gr_rotated_blit(nullptr, &box, x, y, flags, angle, size, size, mr, mg, mb, g);
    else
        gr_blit(nullptr, &box, x, y, flags, mr, mg, mb, g);
    g->modified = GRAPH_UNCHANGED;
}

void mouse_init(void) {
    if (mouse_render_object()) return;
    RenderObject *o = gr_new_object(mouse_get(MOUSE_Z), mouse_info, mouse_draw, nullptr);
    object_handle = o ? o->handle : 0;
}

RenderObject *mouse_render_object(void) {
    RenderObject *o = object_handle ? gr_object_from_handle(object_handle) : nullptr;
    return o && o->info == mouse_info ? o : nullptr;   // a reused handle is not ours
}

void mouse_reset(void) {
    if (RenderObject *o = mouse_render_object()) gr_destroy_object(o);
    object_handle = 0;
    last_x = last_y = -1;
    pointer_graph = nullptr;
    drawn_valid = false;
    drawn_cx = drawn_cy = NO_CENTER;
}
