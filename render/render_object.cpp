// Render objects in z containers (see render_object.h).
//
// Containers form a doubly linked list in strictly descending z; finding
// the container for a z walks the list (programs use few distinct z
// values). Each object knows its container, so unlinking never searches.
// Objects get small handles from a slot table with a free list: programs
// hold the handle, never the pointer. Freed objects and containers are kept
// for reuse, so creating and destroying objects in a steady state (every
// call of a function in a game does both) allocates nothing.
#include "render/render_object.h"

#include <new>
#include <cstddef>
#include <vector>

RenderContainer *sorted_object_list = nullptr;

namespace {

std::vector<RenderObject *> handle_slots;   // handle - 1 -> object
std::vector<int32_t> free_handles;
int object_count = 0;

// Records kept for reuse, linked through `next`.
RenderObject *spare_objects = nullptr;
RenderContainer *spare_containers = nullptr;

RenderObject *object_alloc() {
    RenderObject *o = spare_objects;
    if (!o) return new (std::nothrow) RenderObject{};
    spare_objects = o->next;
    *o = RenderObject{};
    return o;
}

void object_free(RenderObject *o) {
    o->next = spare_objects;
    spare_objects = o;
}

int32_t take_handle(RenderObject *object) {
    try {
        if (!free_handles.empty()) {
            int32_t h = free_handles.back();
            free_handles.pop_back();
            handle_slots[(size_t)h - 1] = object;
            return h;
        }
        handle_slots.push_back(object);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return (int32_t)handle_slots.size();
}

void release_handle(int32_t handle) {
    if (handle <= 0 || (size_t)handle > handle_slots.size()) return;
    handle_slots[(size_t)handle - 1] = nullptr;
    try {
        free_handles.push_back(handle);
    } catch (const std::bad_alloc &) {
        // The slot simply stays unused.
    }
}

// The container for z, created at its sorted place when missing (none when
// out of memory).
RenderContainer *container_for(int32_t z) {
    RenderContainer *prev = nullptr, *c = sorted_object_list;
    while (c && c->z > z) prev = c, c = c->next;
    if (c && c->z == z) return c;
    RenderContainer *n = spare_containers;
    if (n) spare_containers = n->next;
    else if (!(n = new (std::nothrow) RenderContainer)) return nullptr;
    *n = RenderContainer{z, nullptr, prev, c};
    if (c) c->prev = n;
    if (prev) prev->next = n;
    else sorted_object_list = n;
    return n;
}

void container_free(RenderContainer *c) {
    if (c->prev) c->prev->next = c->next;
    else sorted_object_list = c->next;
    if (c->next) c->next->prev = c->prev;
    c->next = spare_containers;
    spare_containers = c;
}

void link_at_head(RenderContainer *c, RenderObject *o) {
    o->container = c;
    o->prev = nullptr;
    o->next = c->first;
    if (c->first) c->first->prev = o;
    c->first = o;
}

// Removes the object from its container, freeing the container when it empties.
void unlink(RenderObject *o) {
    RenderContainer *c = o->container;
    if (!c) return;
    if (o->prev) o->prev->next = o->next;
    else c->first = o->next;
    if (o->next) o->next->prev = o->prev;
    o->prev = o->next = nullptr;
    o->container = nullptr;
    if (!c->first) container_free(c);
}

// Moves an object whose z no longer matches its container to the head of
// the container for its z. When that container cannot be made (out of
// memory) the object stays and keeps its container's z.
void move_to_own_z(RenderObject *o) {
    RenderContainer *old = o->container;
    RenderContainer *target = container_for(o->z);
    if (!target) {
        o->z = old->z;
        return;
    }
    unlink(o);
    link_at_head(target, o);
}

}  // namespace

RenderObject *gr_new_object(int z, RenderInfoFunc info, RenderDrawFunc draw, void *user_data) {
    RenderObject *o = object_alloc();
    if (!o) return nullptr;
    o->z = z;
    o->info = info;
    o->draw = draw;
    o->user_data = user_data;
    o->bbox = Region{-2, -2, -2, -2};
    o->handle = take_handle(o);
    RenderContainer *c = o->handle ? container_for(z) : nullptr;
    if (!c) {
        release_handle(o->handle);
        object_free(o);
        return nullptr;
    }
    link_at_head(c, o);
    object_count++;
    return o;
}

void gr_destroy_object(RenderObject *object) {
    if (!object) return;
    unlink(object);
    release_handle(object->handle);
    object_count--;
    object_free(object);
}

RenderObject *gr_object_from_handle(int handle) {
    if (handle <= 0 || (size_t)handle > handle_slots.size()) return nullptr;
    return handle_slots[(size_t)handle - 1];
}

void gr_render_objects_info(uint32_t pass) {
    RenderContainer *c = sorted_object_list;
    while (c) {
        // Both links are read before the callback runs: the current object
        // may move away (and its container be freed). Objects moved into a
        // container not yet walked carry this pass's number and are skipped.
        RenderContainer *next_container = c->next;
        RenderObject *o = c->first;
        while (o) {
            RenderObject *next = o->next;
            if (o->pass != pass) {
                o->pass = pass;
                o->ready = 0;
                o->changed = o->info ? o->info(o->user_data, &o->bbox, o, &o->ready) : 0;
                if (o->z != c->z) move_to_own_z(o);
            }
            o = next;
        }
        c = next_container;
    }
}

void gr_render_objects_draw() {
    for (RenderContainer *c = sorted_object_list; c; c = c->next)
        for (RenderObject *o = c->first; o; o = o->next)
            if (o->ready && o->draw) o->draw(o->user_data, nullptr);
}

int gr_render_object_count() { return object_count; }

void gr_render_objects_clear() {
    while (sorted_object_list) gr_destroy_object(sorted_object_list->first);
}
