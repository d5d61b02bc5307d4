// Instance drawing: every instance owns a render object (made by the
// create hook, destroyed by the destroy hook) whose callbacks read the
// instance's render locals (x, y, z, file, graph, size, angle, flags,
// alpha, palette, region, resolution, size_x, size_y, blendop, modr/g/b).
//
// Programs see only numbers in these locals: `_render_reserved_.object_id`
// holds the render object's handle (for the program's information only),
// `palette` and `blendop` hold palette and blend-table handles, and
// `_render_reserved_.graph_ptr` is 1 while a graph was resolved by the last
// info call (the graph itself stays native).
// Nothing here runs unless librender's locals are bound.
#pragma once

#include "core/fixup.h"

struct Instance;
struct Graph;
struct Region;
struct RenderObject;

// The render locals, as offsets into every instance's local data, in this
// row order (bound by librender's binding).
enum RenderLocal {
    RL_CTYPE, RL_CNUMBER, RL_X, RL_Y, RL_Z, RL_FILE, RL_GRAPH, RL_SIZE, RL_ANGLE, RL_FLAGS,
    RL_ALPHA, RL_PALETTE, RL_REGION, RL_RESOLUTION, RL_SIZE_X, RL_SIZE_Y, RL_BLENDOP,
    RL_COLLISION_GRAPH, RL_OBJECT_ID, RL_GRAPH_PTR,
    RL_SAVED_X, RL_SAVED_Y, RL_SAVED_Z, RL_SAVED_FILE, RL_SAVED_GRAPH, RL_SAVED_SIZE,
    RL_SAVED_ANGLE, RL_SAVED_FLAGS, RL_SAVED_ALPHA, RL_SAVED_PALETTE, RL_SAVED_SIZE_X,
    RL_SAVED_SIZE_Y, RL_SAVED_BLENDOP, RL_SAVED_CENTERX, RL_SAVED_CENTERY,
    RL_MODR, RL_MODG, RL_MODB, RL_STATUS, RL_COUNT,
};
extern FixupRows render_locals;

// Gives a new instance its render object, and takes it away when the
// instance is destroyed (librender's instance hooks).
void instance_draw_create(Instance *instance);
void instance_draw_destroy(Instance *instance);

// The instance's render object, none when it has none.
RenderObject *instance_render_object(Instance *instance);

// The render object callbacks of instances (user data: the renderer's
// record of the instance, made by the create hook).
int draw_instance_info(void *instance, Region *bbox, RenderObject *object, int *ready);
void draw_instance(void *instance, Region *clip);
// Draws the instance's graph at (x, y) into `dest` (none: the screen)
// clipped to `clip` (none: the whole destination), with its flags,
// alpha, sizes, angle, palette, blendop and colour modulation. Used by scrolls.
void draw_instance_at(Instance *instance, Region *clip, int x, int y, Graph *dest);

// The instance's graph (none for graph 0 or a missing graph).
Graph *instance_graph(Instance *instance);
// The graph used for collisions: collision_graph, else graph; none when both are 0.
Graph *instance_collision_graph(Instance *instance);
// Bounding box of `graph` drawn as the instance would draw it.
void instance_get_bbox(Instance *instance, Graph *graph, Region *out);

// Coordinate after the instance's `resolution` (r > 0: divided, rounding
// towards minus infinity; r < 0: multiplied by -r; 0: unchanged).
int render_resolve_coord(int value, int resolution);
