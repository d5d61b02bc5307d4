// Inline forms of the single-structure operations on the lookup tables,
// for instance creation and destruction (the exported instance_add_to_*
// and instance_remove_from_* functions call these). Internal to the
// instance code.
#pragma once

#include "core/api.h"

#include <cstdint>

#include "core/instance.h"

// Head of the all-list; outside the instance code use instance_first().
ORV_INTERNAL extern Instance *first_instance;

namespace ilist {

constexpr int SLOTS = 65536;
constexpr int PRIORITY_BIAS = 32768;

ORV_INTERNAL extern int id_counter;
ORV_INTERNAL extern int live_count;   // filed live instances (instance_count() adds the pending ones)

// The id table's slot of the counter's id `c` (the tables exist). The
// counter stays within FIRST_INSTANCE_ID..LAST_INSTANCE_ID + 1, and the
// table has one slot more, for the last value, which is never free: a free
// slot here means `c` is a free id.
inline Instance **counter_slot(int c) { return &hashed_by_id[c - FIRST_INSTANCE_ID]; }

// instance_getid() with its common case inline: the counter's own id when
// its slot is free.
inline int next_id() {
    int c = id_counter;
    if (hashed_by_id && !*counter_slot(c)) {
        id_counter = c + 1;
        return c;
    }
    return instance_getid();
}

// Instances created by instance_call_make are *pending*: filed in the id
// slot (and counted) at once, but not yet in the all-list or the address,
// type and priority buckets. They form a stack, oldest first, and are all
// newer than every filed instance, so filing them oldest first (pending
// flush) gives exactly the lists eager filing would have given. Whatever
// can look at those lists flushes first: system functions, hooks, clones,
// eager creation, the exported look-ups, and every slice that ends with its
// instance still alive. Their create hooks run as they are filed. A pending
// instance destroyed before any of these (a called function that returns
// without yielding) is never filed there, and no create or destroy hook
// runs for it. Each is the instance of a level of the run loop (see
// interp_loop.cpp), so they are few.
constexpr int UNFILED = INT32_MIN;   // last_priority of a pending instance
// The newest pending instance (null: none); each links the next older one
// through pending_below.
__attribute__((visibility("hidden"))) extern Instance *pending_top;
__attribute__((visibility("hidden"))) void file_pending_slow();   // instance.cpp
inline void file_pending() {
    if (pending_top) file_pending_slow();
}
inline void push_pending(Instance *r) {
    r->pending_below = pending_top;
    pending_top = r;
}
// Takes the newest pending instance `r` off the stack.
inline void pop_pending(Instance *r) { pending_top = r->pending_below; }

} // namespace ilist

// instance_new for a process the caller runs at once: the new instance is
// pending unless a create hook must see it filed.
// Empties the lists' own state (instance_reset_all, once the lists are empty).
void instance_lists_reset();

namespace ilist {

// Scheduler cursor state (instance_lists.cpp).
ORV_INTERNAL extern Instance *cursor;
ORV_INTERNAL extern int cursor_priority;
ORV_INTERNAL extern int lowest_priority;
ORV_INTERNAL extern int highest_priority;

__attribute__((visibility("hidden"))) void ensure_tables();
__attribute__((visibility("hidden"))) void narrow_range(int emptied_priority);

inline unsigned address_slot(const Instance *r) { return ((uintptr_t)r / 4) % SLOTS; }
inline Instance **priority_bucket(int priority) { return &hashed_by_priority[priority + PRIORITY_BIAS]; }

// Inline forms of instance_waiting_caller and instance_set_waiting_caller.
inline Instance *waiting_caller(const Instance *r) {
    Instance *w = r->waiting_caller;
    return w && instance_is(w, r->waiting_caller_id) ? w : nullptr;
}
inline void set_waiting_caller(Instance *r, Instance *caller) {
    r->waiting_caller = caller;
    r->waiting_caller_id = caller ? caller->live_id : 0;
}

// The caller waiting for `r`, if it still waits, gets `value` in the stack
// word its CALL reserved and resumes; `r` forgets it either way.
inline void wake_waiting_caller(Instance *r, int32_t value) {
    Instance *w = waiting_caller(r);
    if (w && (LOCWORD(w, LOC_STATUS) & STATUS_WAITING_MASK)) {
        if (w->stack[0] & STACK_RETURN_VALUE) w->stack_ptr[-1] = value;
        LOCWORD(w, LOC_STATUS) &= ~STATUS_WAITING_MASK;
    }
    set_waiting_caller(r, nullptr);
}

inline Instance *get(int id) { return id && hashed_by_id ? hashed_by_id[id & 0xFFFF] : nullptr; }
// get() once the tables exist (some instance is live).
inline Instance *get_known(int id) { return id ? hashed_by_id[id & 0xFFFF] : nullptr; }

inline void add_by_id(Instance *r, int id) { hashed_by_id[id & 0xFFFF] = r; }
inline void remove_by_id(Instance *r, int id) {
    Instance **slot = &hashed_by_id[id & 0xFFFF];
    if (__builtin_expect(*slot == r, 1)) *slot = nullptr;
}

// The doubly linked chains: head insertion and unlinking.
#define ORV_CHAIN_OPS(NAME, NEXT, PREV)                                   \
    inline void add_##NAME(Instance **head, Instance *r) {                \
        r->PREV = nullptr;                                                \
        r->NEXT = *head;                                                  \
        if (*head) (*head)->PREV = r;                                     \
        *head = r;                                                        \
    }                                                                     \
    inline void remove_##NAME(Instance **head, Instance *r) {             \
        if (r->PREV) r->PREV->NEXT = r->NEXT;                             \
        else if (*head == r) *head = r->NEXT;                             \
        if (r->NEXT) r->NEXT->PREV = r->PREV;                             \
        r->NEXT = r->PREV = nullptr;                                      \
    }
ORV_CHAIN_OPS(by_instance, next_by_instance, prev_by_instance)
ORV_CHAIN_OPS(by_type, next_by_type, prev_by_type)
ORV_CHAIN_OPS(by_priority, next_by_priority, prev_by_priority)
#undef ORV_CHAIN_OPS

inline void add_priority(Instance *r, int priority) {
    add_by_priority(priority_bucket(priority), r);
    r->last_priority = priority;
    if (priority < lowest_priority) lowest_priority = priority;
    if (priority > highest_priority) highest_priority = priority;
}

// Moves the cursor off `r` first.
inline void remove_priority(Instance *r) {
    if (cursor == r) cursor = r->next_by_priority;
    Instance **head = priority_bucket(r->last_priority);
    remove_by_priority(head, r);
    if (!*head) narrow_range(r->last_priority);
}

} // namespace ilist
