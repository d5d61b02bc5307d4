// Instance drawing (see instance_draw.h).
//
// The info callback decides visibility and whether the instance changed
// since it was last seen (comparing the locals with their `_saved_`
// copies); the draw callback draws the graph that info resolved in the same
// pass. The render object and the resolved graph are kept natively (see
// InstanceView), so no pointer ever sits in program memory and nothing a
// program writes into its locals can make the renderer touch another
// instance's object.
#include "render/instance_draw.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "core/instance.h"
#include "core/sysproc.h"
#include "graphics/bitmap.h"
#include "graphics/blendop.h"
#include "graphics/grlib.h"
#include "graphics/palette.h"
#include "graphics/pixel_format.h"
#include "graphics/blit.h"
#include "graphics/region.h"
#include "render/render_object.h"

FixupRows render_locals;

namespace {

constexpr int C_SCREEN = 0;
constexpr int32_t NO_CENTER = 0x7fff;

VarInt loc(Instance *i, RenderLocal l) { return instance_local<int32_t>(i, render_locals[l].data); }
int locb(Instance *i, RenderLocal l) { return instance_local<uint8_t>(i, render_locals[l].data); }

// True when the program laid out librender's locals (they were bound).
bool locals_bound() {
    return render_locals[RL_OBJECT_ID].size > 0 && render_locals[RL_MODB].size > 0;
}

// What the renderer keeps natively for each live instance, found by the
// low 16 bits of its id (unique among live instances): its render object
// and the graph its last info call resolved. The object's user data is
// this record, never anything the program can overwrite.
struct InstanceView {
    Instance *inst;
    RenderObject *object;
    Graph *graph;
    InstanceView *next_spare;   // link while kept for reuse
};

std::vector<InstanceView *> views;
InstanceView *spare_views = nullptr;   // freed records, kept for reuse

InstanceView *view_alloc(Instance *inst) {
    InstanceView *v = spare_views;
    if (!v) return new (std::nothrow) InstanceView{inst, nullptr, nullptr, nullptr};
    spare_views = v->next_spare;
    *v = InstanceView{inst, nullptr, nullptr, nullptr};
    return v;
}

InstanceView *&view_slot(const Instance *i) {
    if (views.empty()) views.resize(65536, nullptr);
    return views[(uint32_t)i->live_id & 0xFFFF];
}

void view_free(InstanceView *&slot) {
    if (!slot) return;
    gr_destroy_object(slot->object);
    slot->next_spare = spare_views;
    spare_views = slot;
    slot = nullptr;
}

// The scale actually drawn: size_x/size_y, both `size` when both are 100.
void drawn_scale(Instance *i, int *sx, int *sy) {
    *sx = loc(i, RL_SIZE_X);
    *sy = loc(i, RL_SIZE_Y);
    if (*sx == 100 && *sy == 100) *sx = *sy = loc(i, RL_SIZE);
}

// Blit flags from `flags` and `alpha`; false when the instance is invisible.
bool drawn_flags(Instance *i, int *flags) {
    int alpha = loc(i, RL_ALPHA);
    *flags = loc(i, RL_FLAGS);
    if (alpha == 255 || alpha > 255) return true;
    if (alpha <= 0) return false;
    *flags |= B_ALPHA | (alpha << 8);
    return true;
}

Region instance_region(Instance *i) {
    int n = loc(i, RL_REGION);
    if (n < 1 || n >= REGION_COUNT) n = 0;
    return regions[n];
}

// Draws with the instance's palette and blend table swapped in for the
// duration of the blit.
void blit_instance(Instance *i, Graph *g, Region *clip, int x, int y, Graph *dest) {
    int flags;
    if (!drawn_flags(i, &flags)) return;
    int sx, sy;
    drawn_scale(i, &sx, &sy);
    const int angle = loc(i, RL_ANGLE);

    BlendTable *saved_blend = g->blend_table;
    if (BlendTable *b = blend_from_handle(loc(i, RL_BLENDOP))) g->blend_table = b;
    Palette *saved_palette = g->format ? g->format->palette : nullptr;
    Palette *palette = g->format ? pal_from_handle(loc(i, RL_PALETTE)) : nullptr;
    if (palette) g->format->palette = palette;

    const int mr = locb(i, RL_MODR), mg = locb(i, RL_MODG), mb = locb(i, RL_MODB);
    if (sx != 100 || sy != 100 || angle != 0)
        gr_rotated_blit(dest, clip, x, y, flags, angle, sx, sy, mr, mg, mb, g);
    else
        gr_blit(dest, clip, x, y, flags, mr, mg, mb, g);

    g->blend_table = saved_blend;
    if (palette) g->format->palette = saved_palette;
}

void centre_of(const Graph *g, int32_t *cx, int32_t *cy) {
    if (g->cpoint_count > 0) {
        *cx = g->cpoints[0].x;
        *cy = g->cpoints[0].y;
    } else {
        *cx = *cy = NO_CENTER;
    }
}

// The locals compared with their saved copies (coordinates after resolution apart).
constexpr RenderLocal compared[][2] = {
    {RL_Z, RL_SAVED_Z},           {RL_GRAPH, RL_SAVED_GRAPH},   {RL_ANGLE, RL_SAVED_ANGLE},
    {RL_ALPHA, RL_SAVED_ALPHA},   {RL_BLENDOP, RL_SAVED_BLENDOP}, {RL_SIZE, RL_SAVED_SIZE},
    {RL_SIZE_X, RL_SAVED_SIZE_X}, {RL_SIZE_Y, RL_SAVED_SIZE_Y}, {RL_FLAGS, RL_SAVED_FLAGS},
    {RL_FILE, RL_SAVED_FILE},
};

bool unchanged(Instance *i, const Graph *g, int x, int y) {
    if (g->modified != GRAPH_UNCHANGED) return false;
    if (x != loc(i, RL_SAVED_X) || y != loc(i, RL_SAVED_Y)) return false;
    for (const auto &pair : compared)
        if (loc(i, pair[0]) != loc(i, pair[1])) return false;
    if (g->cpoint_count == 0) return true;
    return g->cpoints[0].x == loc(i, RL_SAVED_CENTERX) && g->cpoints[0].y == loc(i, RL_SAVED_CENTERY);
}

void save_state(Instance *i, const Graph *g, int x, int y) {
    loc(i, RL_SAVED_X) = x;
    loc(i, RL_SAVED_Y) = y;
    for (const auto &pair : compared) loc(i, pair[1]) = loc(i, pair[0]);
    int32_t cx, cy;
    centre_of(g, &cx, &cy);
    loc(i, RL_SAVED_CENTERX) = cx;
    loc(i, RL_SAVED_CENTERY) = cy;
}

bool status_drawn(Instance *i) {
    const int status = LOCWORD(i, LOC_STATUS) & ~STATUS_WAITING_MASK;
    return status == STATUS_RUNNING || status == STATUS_FROZEN;
}

}  // namespace

int render_resolve_coord(int value, int resolution) {
    if (resolution > 0) {
        int q = value / resolution;
        if ((value % resolution != 0) && (value < 0)) q--;
        return q;
    }
    if (resolution < 0) return (int)((int64_t)value * -(int64_t)resolution);
    return value;
}

void instance_draw_create(Instance *instance) {
    if (!instance || !locals_bound()) return;
    loc(instance, RL_OBJECT_ID) = 0;
    loc(instance, RL_GRAPH_PTR) = 0;
    InstanceView *&slot = view_slot(instance);
    view_free(slot);   // left by a record destroyed without its hook
    InstanceView *v = view_alloc(instance);
    if (!v) return;
    v->object = gr_new_object(0, draw_instance_info, draw_instance, v);
    if (!v->object) {
        view_free(v);
        return;
    }
    slot = v;
    loc(instance, RL_OBJECT_ID) = v->object->handle;
}

void instance_draw_destroy(Instance *instance) {
    if (!instance || !locals_bound()) return;
    InstanceView *&slot = view_slot(instance);
    if (slot && slot->inst == instance) view_free(slot);
    loc(instance, RL_OBJECT_ID) = 0;
    loc(instance, RL_GRAPH_PTR) = 0;
}

RenderObject *instance_render_object(Instance *instance) {
    if (!instance || views.empty()) return nullptr;
    InstanceView *v = view_slot(instance);
    return v && v->inst == instance ? v->object : nullptr;
}

int draw_instance_info(void *user_data, Region *bbox, RenderObject *object, int *ready) {
    InstanceView *v = (InstanceView *)user_data;
    Instance *i = v->inst;
    *ready = 0;
    Graph *g = loc(i, RL_GRAPH) ? bitmap_get(loc(i, RL_FILE), loc(i, RL_GRAPH)) : nullptr;
    v->graph = g;
    loc(i, RL_GRAPH_PTR) = g ? 1 : 0;
    if (!g) return 0;

    *ready = loc(i, RL_CTYPE) == C_SCREEN && status_drawn(i);

    const int r = loc(i, RL_RESOLUTION);
    const int x = render_resolve_coord(loc(i, RL_X), r), y = render_resolve_coord(loc(i, RL_Y), r);
    if (unchanged(i, g, x, y)) return 0;

    object->z = loc(i, RL_Z);
    save_state(i, g, x, y);
    instance_get_bbox(i, g, bbox);
    return 1;
}

void draw_instance(void *user_data, Region *clip) {
    InstanceView *v = (InstanceView *)user_data;
    Instance *i = v->inst;
    Graph *g = v->graph;
    if (!g) return;

    Region box = instance_region(i);
    if (clip) region_union(&box, clip);
    const int r = loc(i, RL_RESOLUTION);
    blit_instance(i, g, &box, render_resolve_coord(loc(i, RL_X), r),
                  render_resolve_coord(loc(i, RL_Y), r), nullptr);
    g->modified = GRAPH_UNCHANGED;
}

void draw_instance_at(Instance *instance, Region *clip, int x, int y, Graph *dest) {
    if (!instance || !locals_bound()) return;
    Graph *g = instance_graph(instance);
    if (!g) return;
    blit_instance(instance, g, clip, x, y, dest);
}

Graph *instance_graph(Instance *instance) {
    const int graph = loc(instance, RL_GRAPH);
    return graph ? bitmap_get(loc(instance, RL_FILE), graph) : nullptr;
}

Graph *instance_collision_graph(Instance *instance) {
    int graph = loc(instance, RL_COLLISION_GRAPH);
    if (!graph) graph = loc(instance, RL_GRAPH);
    return graph ? bitmap_get(loc(instance, RL_FILE), graph) : nullptr;
}

void instance_get_bbox(Instance *instance, Graph *graph, Region *out) {
    int sx, sy;
    drawn_scale(instance, &sx, &sy);
    const int r = loc(instance, RL_RESOLUTION);
    Region region = instance_region(instance);
    gr_get_bbox(out, &region, render_resolve_coord(loc(instance, RL_X), r),
                render_resolve_coord(loc(instance, RL_Y), r), loc(instance, RL_FLAGS),
                loc(instance, RL_ANGLE), sx, sy, graph);
}
