// Instances (running processes) and the cooperative scheduler.
//
// Every running process is an Instance: its own local, private and public
// data (one block in the VM address space, so programs can address it), a
// code position, a 4096-byte evaluation stack and its place in the family
// tree. Ids lie in 65536..131071 and their low 16 bits are unique among live
// instances. Four lookup structures find instances by id, by record address,
// by process type and by priority; the scheduler walks the priority buckets
// in descending priority, newest first inside a bucket.
//
// Records, data blocks and stacks are pooled: creating and destroying an
// instance (every call of a script function does both) reuses them. A record
// is never returned to the system, so a stale Instance pointer stays
// readable; `live_id` tells whether it still holds the instance it held
// before (instance_is()).
#pragma once

#include "core/api.h"
#include <cstdint>

#include "core/vm_access.h"

struct ProcDef;

// Reserved local words (word index into an instance's local data).
enum {
    LOC_ID = 0,
    LOC_PROCESS_TYPE = 1,
    LOC_FRAME_SHARE = 2,
    LOC_STATUS = 3,
    LOC_PREV_STATUS = 4,
    LOC_SORTED_PRIORITY = 5,
    LOC_FATHER = 6,
    LOC_SON = 7,
    LOC_SMALLBRO = 8,
    LOC_BIGBRO = 9,
    LOC_PRIORITY = 10,
    LOC_RESERVED_WORDS = 11,
};

enum {
    STATUS_DEAD = 0,      // finishing: exit handler running
    STATUS_KILLED = 1,
    STATUS_RUNNING = 2,
    STATUS_SLEEPING = 3,
    STATUS_FROZEN = 4,
    STATUS_WAITING_MASK = 0x8000,
};

constexpr int STACK_SIZE_BYTES = 4096;
constexpr int STACK_WORDS = STACK_SIZE_BYTES / 4;
constexpr uint32_t STACK_RETURN_VALUE = 0x8000; // value-expected flag in stack word 0

constexpr int FIRST_INSTANCE_ID = 65536;
constexpr int LAST_INSTANCE_ID = 131071;

constexpr int MIN_PRIORITY = -32768;
constexpr int MAX_PRIORITY = 32767;

struct Instance {
    int32_t *locals;          // local data (VM address space)
    uint8_t *privates;        // private data (VM address space)
    uint8_t *publics;         // public data (VM address space)
    uint32_t *code;
    uint32_t *ip;
    int exit_entry;
    int error_entry;
    int ncall_depth;
    ProcDef *procdef;
    int private_size;
    int public_size;
    int fresh;
    Instance *next, *prev;                  // all-list, newest first
    Instance *next_by_priority, *prev_by_priority;
    int last_priority;                      // bucket the record is filed under
    Instance *next_by_type, *prev_by_type;
    Instance *next_by_instance, *prev_by_instance;
    Instance *waiting_caller;
    int32_t *stack;                         // STACK_WORDS words; word 0 = capacity/flags
    int32_t *stack_ptr;                     // next free word
    int switch_value;
    int switch_string;
    int case_state;
    int break_flag;

    // Run-time bookkeeping (not seen by programs).
    int live_id;              // the id while live, 0 once destroyed
    int waiting_caller_id;    // id of waiting_caller when it was set
    Instance *pool_next;      // record pool link
    Instance *pending_below;  // while pending: the next older pending instance
    void *data_block;         // the VM block holding locals, privates, publics
    void *type_pool;          // the pool entry the data block came from
    uint32_t locals_at, privates_at, publics_at;   // VM addresses of locals, privates, publics
    // A call's run: ipool::vm_writes when it began with the block as the
    // templates made it, and the father and older sibling its creation
    // linked it to (the older sibling only when its word is not 0). A run
    // that ends with the count unchanged is clean; one whose family words
    // do not name those two is never clean (clean_at NEVER_CLEAN).
    uint64_t clean_at;
    Instance *clean_father, *clean_older;
};

// A local variable at byte offset `off` of the instance's local data. Module
// locals are packed without gaps, so `off` may be unaligned: the reference
// reads and writes through memcpy. The caller guarantees off + sizeof(T) lies
// inside the local data (offsets come from the fixup binder).
template <class T>
inline VarRef<T> instance_local(const Instance *r, int off) {
    return VarRef<T>((uint8_t *)r->locals + off);
}

// One of the reserved words (LOC_*): they open the local data, which is
// 16-byte aligned, so they are always aligned words.
#define LOCWORD(r, w) ((r)->locals[(w)])

ORV_INTERNAL extern int must_exit;
ORV_INTERNAL extern int exit_value;
ORV_INTERNAL extern int debug_next;
ORV_INTERNAL extern int debug_mode;
ORV_INTERNAL extern int force_debug;
ORV_INTERNAL extern int trace_sentence;
ORV_INTERNAL extern Instance *trace_instance;

// The lookup tables (65536 slots each, created on first use, never freed).
ORV_INTERNAL extern Instance **hashed_by_id;        // id & 0xFFFF -> the instance (one slot more: see ilist::counter_slot)
ORV_INTERNAL extern Instance **hashed_by_instance;  // (address / 4) % 65536 -> chain
ORV_INTERNAL extern Instance **hashed_by_type;      // type & 0xFFFF -> chain
ORV_INTERNAL extern Instance **hashed_by_priority;  // priority + 32768 -> chain

ORV_API Instance *instance_new(ProcDef *proc, Instance *father);
Instance *instance_duplicate(Instance *src);
void instance_destroy(Instance *r);
void instance_destroy_all(Instance *except);
Instance *instance_get(int id);
// The newest live instance; `next` leads to the older ones, in creation
// order. Every instance is in this list whenever anyone outside the
// interpreter can look (instances it holds back are filed first).
Instance *instance_first(void);
Instance *instance_getfather(Instance *r);
Instance *instance_getson(Instance *r);
Instance *instance_getbigbro(Instance *r);
Instance *instance_getsmallbro(Instance *r);
int instance_exists(Instance *r);
int instance_getid(void);
Instance *instance_get_by_type(int type, Instance **cursor);
Instance *instance_next_by_priority(void);
void instance_dirty(Instance *r);
int instance_go(Instance *r);
ORV_API int instance_go_all(void);

void instance_add_to_list_by_id(Instance *r, int id);
void instance_remove_from_list_by_id(Instance *r, int id);
void instance_add_to_list_by_instance(Instance *r);
void instance_remove_from_list_by_instance(Instance *r);
void instance_add_to_list_by_type(Instance *r, int type);
void instance_remove_from_list_by_type(Instance *r, int type);
void instance_add_to_list_by_priority(Instance *r, int priority);
void instance_remove_from_list_by_priority(Instance *r);

// True when `r` is live and still holds the instance whose id was `id`
// (a pooled record may have been reused since). Cheap: no lookup.
inline bool instance_is(const Instance *r, int id) { return r && id && r->live_id == id; }

// Makes `caller` the instance waiting for `r` (null clears it).
void instance_set_waiting_caller(Instance *r, Instance *caller);
// The waiting caller when it is still the same live instance, else null.
Instance *instance_waiting_caller(Instance *r);

// Places the scheduler's cursor on the first instance of a new pass (the
// newest instance of the highest priority in use).
void instance_cursor_restart(void);

// Test support: destroys every instance, empties the lookup structures and
// pools, resets the id counter, the cursor and the scheduler globals.
void instance_reset_all(void);
// Number of live instances.
int instance_count(void);
