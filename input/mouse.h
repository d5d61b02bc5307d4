// The mouse of libmouse: the global structure `mouse` refreshed from SDL's
// mouse events once per frame, the system pointer moved when a script
// writes mouse.x / mouse.y, and the pointer graph drawn at the mouse
// position as a render object of its own. Main thread only.
//
// Every member is read through the rows libmouse's binding hands to
// `mouse_vars`; while the structure
// is unbound the handler and the callbacks work on private defaults, so
// nothing ever touches memory outside the VM address space.
#pragma once

#include <cstdint>

#include "core/fixup.h"
#include "core/sysproc.h"
#include "graphics/region.h"

struct Graph;
struct RenderObject;

// Rows of the mouse structure's members.
enum MouseMember {
    MOUSE_X, MOUSE_Y, MOUSE_Z, MOUSE_FILE, MOUSE_GRAPH, MOUSE_ANGLE, MOUSE_SIZE, MOUSE_FLAGS,
    MOUSE_REGION, MOUSE_LEFT, MOUSE_MIDDLE, MOUSE_RIGHT, MOUSE_WHEELUP, MOUSE_WHEELDOWN,
    MOUSE_MODR, MOUSE_MODG, MOUSE_MODB, MOUSE_MEMBERS,
};

// The value of an int member (0 for the byte members' rows); a write
// through mouse_set lands in the program's variable when bound.
int mouse_get(MouseMember m);
void mouse_set(MouseMember m, int value);

// Handler hook (priority 4800). With a screen: warps the system pointer
// when the script moved mouse.x / mouse.y since the last frame, clears the
// wheel counts, takes every mouse event out of SDL's queue (position
// clamped to 0..screen width / height inclusive; buttons 1, 2, 3 to left,
// middle, right; one wheel step per wheel event) and remembers the
// position for the next frame.
void mouse_handler(void);

// Render callbacks of the pointer (user data unused).
int mouse_info(void *user_data, Region *bbox, RenderObject *object, int *ready);
void mouse_draw(void *user_data, Region *clip);

extern FixupRows mouse_vars;

// Creates the pointer's render object at depth mouse.z.
void mouse_init(void);

// The pointer's render object, none before initialisation or after the
// render objects were cleared.
RenderObject *mouse_render_object(void);

// Test support: destroys the pointer object (if it still exists) and
// returns the module state to its start values.
void mouse_reset(void);
