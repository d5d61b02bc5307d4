/*
 * Binds the members of the program's mouse structure to the pointer code by name, and supplies the
 * handler hook that runs mouse_handler.
 */
#include "modules/libmouse/libmouse.h"

#include "input/mouse.h"
#include "modules/modules.h"

// Members are looked up by their dotted names, so each string must match a member of the structure
// declared in libmouse_globals_def. That declaration repeats wheelup and wheeldown, but they are
// listed once here because the names resolve to the first pair.
#define LIBMOUSE_GLOBALS(X) \
    X(MOUSE_X, "mouse.x") \
    X(MOUSE_Y, "mouse.y") \
    X(MOUSE_Z, "mouse.z") \
    X(MOUSE_FILE, "mouse.file") \
    X(MOUSE_GRAPH, "mouse.graph") \
    X(MOUSE_ANGLE, "mouse.angle") \
    X(MOUSE_SIZE, "mouse.size") \
    X(MOUSE_FLAGS, "mouse.flags") \
    X(MOUSE_REGION, "mouse.region") \
    X(MOUSE_LEFT, "mouse.left") \
    X(MOUSE_MIDDLE, "mouse.middle") \
    X(MOUSE_RIGHT, "mouse.right") \
    X(MOUSE_WHEELUP, "mouse.wheelup") \
    X(MOUSE_WHEELDOWN, "mouse.wheeldown") \
    X(MOUSE_MODR, "mouse.modr") \
    X(MOUSE_MODG, "mouse.modg") \
    X(MOUSE_MODB, "mouse.modb")
ORV_FIXUP_TABLE(libmouse_globals_fixup, LIBMOUSE_GLOBALS, MOUSE_MEMBERS)

HandlerHook libmouse_handler_hooks[] = {
    {4800, mouse_handler},
    {0, nullptr},
};

void libmouse_module_initialize(void) {
    // Hands over the table before mouse_init runs, so the pointer code has its rows from the
    // start.
    mouse_vars.rows = libmouse_globals_fixup;
    mouse_init();
}
