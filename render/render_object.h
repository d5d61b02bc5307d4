// Render objects: everything drawn automatically each frame.
//
// An object is a z (larger is farther) and two callbacks: `info` refreshes
// the owner's state (it may change the object's z, must set *ready when the
// object is to be drawn this frame and may fill the bounding box), `draw`
// draws it. Objects live in z containers kept in strictly descending z, one
// container per z in use; a container is freed as soon as it is empty. New
// and moved objects go to the head of their container, so among equal z the
// most recently inserted object is drawn first and the oldest on top.
//
// Main thread only; callbacks must not create or destroy render objects.
#pragma once

#include <cstdint>

#include "graphics/region.h"

struct RenderObject;
struct RenderContainer;

// (user data, out bounding box, the object, out ready flag) -> changed flag.
typedef int (*RenderInfoFunc)(void *user_data, Region *bbox, RenderObject *object, int *ready);
// (user data, clip region or none).
typedef void (*RenderDrawFunc)(void *user_data, Region *clip);

struct RenderObject {
    int32_t z;
    RenderInfoFunc info;
    RenderDrawFunc draw;
    void *user_data;
    int32_t changed;     // result of the last info call; drawing does not depend on it
    int32_t ready;       // draw the object in this pass
    Region bbox;         // (-2, -2, -2, -2) until the owner fills it
    uint32_t pass;       // number of the last render pass that asked this object
    RenderObject *prev, *next;   // links within its container
    RenderContainer *container;  // the container holding it
    int32_t handle;              // the number programs may hold for it (1 and up)
};

struct RenderContainer {
    int32_t z;
    RenderObject *first;
    RenderContainer *prev, *next;
};

// Containers in strictly descending z.
extern RenderContainer *sorted_object_list;

// A new object at the head of the container for z (ready 0); none when out of memory.
RenderObject *gr_new_object(int z, RenderInfoFunc info, RenderDrawFunc draw, void *user_data);
// Unlinks and frees the object; none is ignored.
void gr_destroy_object(RenderObject *object);

// The render pass over the objects: asks every object once for its state
// (pass number `pass`), moving objects whose z changed.
void gr_render_objects_info(uint32_t pass);
// Calls the draw callback of every ready object, farthest first, with clip none.
void gr_render_objects_draw();

// The object behind a handle; none for unknown or destroyed handles.
RenderObject *gr_object_from_handle(int handle);

// Number of objects (tests and diagnostics).
int gr_render_object_count();
// Destroys every object (module finalisation and tests); owners must forget theirs.
void gr_render_objects_clear();
