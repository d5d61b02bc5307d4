// The instance id space, the four lookup structures, the priority buckets
// and the scheduler's cursor.
//
// Each lookup table has 65536 slots, created zero-filled on first use and
// never freed. hashed_by_id holds the one live instance per id (ids are
// unique in their low 16 bits); the other three hold doubly linked chains,
// newest first. The cursor walks the priority buckets from the highest
// priority in use down to the lowest; one pass over all buckets ends with a
// single null result, which also places the cursor on the first instance of
// the next pass.
#include "core/instance_lists.h"

#include <cstdlib>

#include "core/runtime_error.h"

Instance **hashed_by_id;
Instance **hashed_by_instance;
Instance **hashed_by_type;
Instance **hashed_by_priority;

using namespace ilist;

// Cursor state: the next instance to hand out, the priority of its bucket,
// and the range of priorities in use (empty while lowest > highest).
Instance *ilist::cursor;
int ilist::cursor_priority = MIN_PRIORITY;   // bucket index 0
int ilist::lowest_priority = MAX_PRIORITY;
int ilist::highest_priority = MIN_PRIORITY;

int ilist::id_counter = FIRST_INSTANCE_ID;

Instance *ilist::pending_top;

static Instance **new_table(const char *what, int slots = SLOTS) {
    Instance **t = (Instance **)calloc(slots, sizeof(Instance *));
    if (!t) runtime_out_of_memory(what);
    return t;
}

// What the id table's extra slot holds (see counter_slot).
static Instance no_more_ids;

void ilist::ensure_tables() {
    if (!hashed_by_id) {
        hashed_by_id = new_table("instance id table", SLOTS + 1);
        hashed_by_id[SLOTS] = &no_more_ids;
    }
    if (!hashed_by_instance) hashed_by_instance = new_table("instance address table");
    if (!hashed_by_type) hashed_by_type = new_table("instance type table");
    if (!hashed_by_priority) hashed_by_priority = new_table("instance priority table");
}

// A boundary bucket emptied: the lowest (highest) priority in use moves up
// (down) past empty buckets; an empty range goes back to its initial form.
void ilist::narrow_range(int p) {
    if (p == lowest_priority)
        while (lowest_priority <= highest_priority && !*priority_bucket(lowest_priority)) lowest_priority++;
    if (p == highest_priority)
        while (highest_priority >= lowest_priority && !*priority_bucket(highest_priority)) highest_priority--;
    if (lowest_priority > highest_priority) {
        lowest_priority = MAX_PRIORITY;
        highest_priority = MIN_PRIORITY;
    }
}

static inline bool id_free(int id) { return !hashed_by_id[id & 0xFFFF]; }

// The allocation rule: take the counter value c (the counter moves on); when
// c is past the last id, restart at the first and take the first free id;
// else take c when free, or scan upward from c + 1 and then from the first
// id up to c - 1. The counter ends one past the id examined last.
int instance_getid(void) {
    ensure_tables();
    int c = id_counter++;
    if (c > LAST_INSTANCE_ID) {
        for (int id = FIRST_INSTANCE_ID; id <= LAST_INSTANCE_ID; id++)
            if (id_free(id)) {
                id_counter = id + 1;
                return id;
            }
        id_counter = LAST_INSTANCE_ID + 1;
        return -1;
    }
    if (id_free(c)) return c;
    for (int id = c + 1; id <= LAST_INSTANCE_ID; id++)
        if (id_free(id)) {
            id_counter = id + 1;
            return id;
        }
    for (int id = FIRST_INSTANCE_ID; id < c; id++)
        if (id_free(id)) {
            id_counter = id + 1;
            return id;
        }
    id_counter = c > FIRST_INSTANCE_ID ? c : LAST_INSTANCE_ID + 1;
    return -1;
}

// ---- the exported single-structure operations --------------------------------

void instance_add_to_list_by_id(Instance *r, int id) {
    ensure_tables();
    add_by_id(r, id);
}

void instance_remove_from_list_by_id(Instance *r, int id) {
    if (hashed_by_id) remove_by_id(r, id);
}

Instance *instance_get(int id) { return get(id); }

Instance *instance_first(void) {
    file_pending();
    return first_instance;
}

void instance_add_to_list_by_instance(Instance *r) {
    file_pending();
    ensure_tables();
    add_by_instance(&hashed_by_instance[address_slot(r)], r);
}

void instance_remove_from_list_by_instance(Instance *r) {
    file_pending();
    if (hashed_by_instance) remove_by_instance(&hashed_by_instance[address_slot(r)], r);
}

int instance_exists(Instance *r) {
    file_pending();
    if (!r || !hashed_by_instance) return 0;
    for (Instance *i = hashed_by_instance[address_slot(r)]; i; i = i->next_by_instance)
        if (i == r) return 1;
    return 0;
}

void instance_add_to_list_by_type(Instance *r, int type) {
    file_pending();
    ensure_tables();
    add_by_type(&hashed_by_type[type & 0xFFFF], r);
}

void instance_remove_from_list_by_type(Instance *r, int type) {
    file_pending();
    if (hashed_by_type) remove_by_type(&hashed_by_type[type & 0xFFFF], r);
}

void instance_add_to_list_by_priority(Instance *r, int priority) {
    file_pending();
    ensure_tables();
    add_priority(r, priority);
}

void instance_remove_from_list_by_priority(Instance *r) {
    file_pending();
    if (hashed_by_priority) remove_priority(r);
}

static Instance *const CURSOR_END = (Instance *)-1;

// A cursor naming an instance that is no longer live ends the iteration
// (stale cursors never lead into freed records).
Instance *instance_get_by_type(int type, Instance **cur) {
    file_pending();
    if (!type || !cur || !hashed_by_type) return nullptr;
    if (*cur == CURSOR_END || (*cur && !(*cur)->live_id)) {
        *cur = nullptr;
        return nullptr;
    }
    Instance *r = *cur ? *cur : hashed_by_type[type & 0xFFFF];
    if (!r) return nullptr;
    *cur = r->next_by_type ? r->next_by_type : CURSOR_END;
    return r;
}

static inline int clamp_priority(int p) {
    return p < MIN_PRIORITY ? MIN_PRIORITY : p > MAX_PRIORITY ? MAX_PRIORITY : p;
}

void instance_dirty(Instance *r) {
    instance_remove_from_list_by_priority(r);
    int p = clamp_priority(LOCWORD(r, LOC_PRIORITY));
    LOCWORD(r, LOC_PRIORITY) = p;
    instance_add_to_list_by_priority(r, p);
}

Instance *instance_next_by_priority(void) {
    file_pending();
    if (cursor && cursor->next_by_priority) {
        Instance *old = cursor;
        cursor = cursor->next_by_priority;
        return old;
    }
    Instance *old = cursor;
    cursor = nullptr;
    if (!hashed_by_priority) return old;
    if (cursor_priority < lowest_priority || cursor_priority > highest_priority)
        cursor_priority = highest_priority + 1;
    for (int p = cursor_priority - 1; p >= lowest_priority; p--)
        if (*priority_bucket(p)) {
            cursor = *priority_bucket(p);
            cursor_priority = p;
            return old;
        }
    cursor_priority = lowest_priority - 1;
    return old;
}

void instance_cursor_restart(void) {
    file_pending();
    cursor = nullptr;
    cursor_priority = highest_priority + 1;
    if (!hashed_by_priority) return;
    for (int p = highest_priority; p >= lowest_priority; p--)
        if (*priority_bucket(p)) {
            cursor = *priority_bucket(p);
            cursor_priority = p;
            return;
        }
    cursor_priority = lowest_priority - 1;
}

// Test support for instance_reset_all(): the lists are empty by then.
void instance_lists_reset() {
    pending_top = nullptr;
    id_counter = FIRST_INSTANCE_ID;
    cursor = nullptr;
    cursor_priority = MIN_PRIORITY;
    lowest_priority = MAX_PRIORITY;
    highest_priority = MIN_PRIORITY;
}
