/*
 * Binds the frame and instance drawing code to the variables a program sees. Two X-macro lists
 * pair row indexes with variable names, and initialisation hands the tables built from them to
 * render_globals and render_locals before it starts the frame code. The hook table lists waiting
 * at 9500 and drawing at 9000, and two instance hooks pass creation and destruction on to the draw
 * code. Finalisation shuts the frame code down again.
 */
#include "modules/librender/librender.h"

#include "modules/modules.h"
#include "render/frame.h"
#include "render/instance_draw.h"

// Each name here must also be declared in librender_globals_def, so renaming a variable means
// changing both places.
#define LIBRENDER_GLOBALS(X) \
    X(RG_FPS, "fps") \
    X(RG_SPEED_GAUGE, "speed_gauge") \
    X(RG_FRAME_TIME, "frame_time") \
    X(RG_RESTORE_TYPE, "restore_type") \
    X(RG_DUMP_TYPE, "dump_type") \
    X(RG_FADING, "fading") \
    X(RG_ALPHA_STEPS, "alpha_steps")
ORV_FIXUP_TABLE(librender_globals_fixup, LIBRENDER_GLOBALS, RG_COUNT)

#define LIBRENDER_LOCALS(X) \
    X(RL_CTYPE, "ctype") \
    X(RL_CNUMBER, "cnumber") \
    X(RL_X, "x") \
    X(RL_Y, "y") \
    X(RL_Z, "z") \
    X(RL_FILE, "file") \
    X(RL_GRAPH, "graph") \
    X(RL_SIZE, "size") \
    X(RL_ANGLE, "angle") \
    X(RL_FLAGS, "flags") \
    X(RL_ALPHA, "alpha") \
    X(RL_PALETTE, "palette") \
    X(RL_REGION, "region") \
    X(RL_RESOLUTION, "resolution") \
    X(RL_SIZE_X, "size_x") \
    X(RL_SIZE_Y, "size_y") \
    X(RL_BLENDOP, "blendop") \
    X(RL_COLLISION_GRAPH, "collision_graph") \
    X(RL_OBJECT_ID, "_render_reserved_.object_id") \
    X(RL_GRAPH_PTR, "_render_reserved_.graph_ptr") \
    X(RL_SAVED_X, "_render_reserved_._saved_.x") \
    X(RL_SAVED_Y, "_render_reserved_._saved_.y") \
    X(RL_SAVED_Z, "_render_reserved_._saved_.z") \
    X(RL_SAVED_FILE, "_render_reserved_._saved_.file") \
    X(RL_SAVED_GRAPH, "_render_reserved_._saved_.graph") \
    X(RL_SAVED_SIZE, "_render_reserved_._saved_.size") \
    X(RL_SAVED_ANGLE, "_render_reserved_._saved_.angle") \
    X(RL_SAVED_FLAGS, "_render_reserved_._saved_.flags") \
    X(RL_SAVED_ALPHA, "_render_reserved_._saved_.alpha") \
    X(RL_SAVED_PALETTE, "_render_reserved_._saved_.palette") \
    X(RL_SAVED_SIZE_X, "_render_reserved_._saved_.size_x") \
    X(RL_SAVED_SIZE_Y, "_render_reserved_._saved_.size_y") \
    X(RL_SAVED_BLENDOP, "_render_reserved_._saved_.blendop") \
    X(RL_SAVED_CENTERX, "_render_reserved_._saved_.centerx") \
    X(RL_SAVED_CENTERY, "_render_reserved_._saved_.centery") \
    X(RL_MODR, "modr") \
    X(RL_MODG, "modg") \
    X(RL_MODB, "modb") \
    X(RL_STATUS, "reserved.status")
ORV_FIXUP_TABLE(librender_locals_fixup, LIBRENDER_LOCALS, RL_COUNT)

HandlerHook librender_handler_hooks[] = {
    {9500, gr_wait_frame},
    {9000, gr_draw_frame},
    {0, nullptr},
};

void librender_module_initialize(void) {
    // Both tables are set before gr_frame_init() runs, so that any variable lookup made during
    // start-up already has its rows. Keep this order.
    render_globals.rows = librender_globals_fixup;
    render_locals.rows = librender_locals_fixup;
    gr_frame_init();
}

// Undoes gr_frame_init(); the row tables are static arrays and need no release.
void librender_module_finalize(void) { gr_frame_shutdown(); }

// Paired with the destroy hook below: what is set up here for an instance is given back there.
void librender_instance_create_hook(Instance *instance) { instance_draw_create(instance); }
void librender_instance_destroy_hook(Instance *instance) { instance_draw_destroy(instance); }
