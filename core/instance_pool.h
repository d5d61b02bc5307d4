// Pools behind instance creation: records, data blocks and stacks.
//
// A script function call creates and destroys an instance, so none of these
// may cost a system allocation per call; the fast paths here are inline.
// Records are carved from chunks and never returned to the system (stale
// pointers stay readable; see Instance::live_id). Data blocks live in the
// VM address space, one block per instance holding locals, privates and
// publics; each process type has a pool entry with its block layout and a
// small free list of blocks. Stacks are native memory with guard words
// below and above the 1024 words, so an instruction that runs past either
// end before the stack check fires only touches guard words.
#pragma once

#include "core/api.h"

#include <cstddef>
#include <cstdint>

#include "core/dcb.h"
#include "core/instance.h"

#define ORV_HIDDEN __attribute__((visibility("hidden")))

struct ProcDef;

constexpr int STACK_GUARD_WORDS = 8;

// Layout of one data block: locals, then privates, then publics, each
// 16-byte aligned and 4 bytes larger than its data (locals are never shorter
// than the reserved words).
struct BlockLayout {
    uint32_t locals_bytes, privates_bytes, publics_bytes;
    uint32_t privates_at, publics_at, total;
};

struct FreeBlock {
    FreeBlock *next;
};

struct TypePool {
    const ProcDef *proc = nullptr;
    // What the entry was made for.
    int local_size = -1, local_strings = -1, private_size = -1, public_size = -1, params = -1;
    const uint32_t *code = nullptr;
    int code_size = -1;
    BlockLayout layout{};
    int string_vars = 0;          // string variables in the three blocks
    uint32_t arg_words = 0;       // parameters a call passes: those the private data holds
    FreeBlock *blocks = nullptr;  // freed blocks of layout.total bytes
    int cached = 0;
    // Records of ended calls of this type that still hold their data block
    // and stack (linked through pool_next; dead: live_id 0), so the next
    // call of the type sets only what a run changes: those whose run was
    // clean, their blocks as the templates made them but for the reserved
    // words, and those whose blocks must be filled again.
    Instance *ready = nullptr;
    Instance *ready_dirty = nullptr;
    // The interpreter's decoded code of `code` (see interp_xcode), valid
    // while xcode_generation equals interp_xcode_generation (never while
    // xcode is null: both are set together, and a generation of 0 is none).
    void *xcode = nullptr;
    unsigned xcode_generation = 0;
};

namespace ipool {

constexpr int BLOCKS_PER_TYPE = 64;
constexpr int STACKS_CACHED = 1024;

ORV_INTERNAL extern Instance *free_records;
ORV_INTERNAL extern FreeBlock *free_stacks;
ORV_INTERNAL extern int stacks_cached;
ORV_INTERNAL extern TypePool **pools_by_type;   // indexed by process type
ORV_INTERNAL extern int pools_size;

// Counts what may have written VM memory outside the instance code's own
// bookkeeping: the interpreter's stores and every run of code that is not
// the interpreter's (system functions, hooks, whatever runs between
// slices). A call whose run leaves the count as it found it has left its
// block as its start found it.
ORV_HIDDEN extern uint64_t vm_writes;
// Changes whenever a pool entry is remade or dropped and whenever the
// locals' layout (local_size, local_strings) may have changed (see
// pool_for). It starts at 1: a new ProcDef holds 0.
ORV_HIDDEN extern unsigned epoch;
inline void layout_changed() { epoch++; }
inline void note_writes() { vm_writes++; }
// A fill count vm_writes never reaches.
constexpr uint64_t NEVER_CLEAN = ~(uint64_t)0;

ORV_HIDDEN Instance *grow_records();
// The entry of `proc` checked against everything its layout depends on
// (remade when any of it changed), and kept in `proc`.
ORV_HIDDEN TypePool *pool_slow(const ProcDef *proc);
ORV_HIDDEN void *block_slow(TypePool *pool);
ORV_HIDDEN void block_release(TypePool *pool, void *block);
ORV_HIDDEN int32_t *stack_slow();
ORV_HIDDEN void stack_release(int32_t *stack);

} // namespace ipool

// The pool entry of `proc`, its layout up to date: the one `proc` holds
// while no entry was remade or dropped since (a process type does not
// change while an image runs, and loading or unloading an image, which
// changes the locals' layout, moves the epoch on).
inline TypePool *pool_for(const ProcDef *proc) {
    if (__builtin_expect(proc->pool_epoch == ipool::epoch, 1)) return (TypePool *)proc->pool;
    return ipool::pool_slow(proc);
}

// A record whose fields the caller sets, every one of them.
inline Instance *pool_record_get() {
    Instance *r = ipool::free_records ? ipool::free_records : ipool::grow_records();
    ipool::free_records = r->pool_next;
    return r;
}

inline void pool_record_put(Instance *r) {
    r->live_id = 0;   // stays readable and recognisably dead
    r->pool_next = ipool::free_records;
    ipool::free_records = r;
}

// An uninitialised block of the entry's layout; out of memory ends the program.
inline void *pool_block_get(TypePool *p) {
    if (FreeBlock *b = p->blocks) {
        p->blocks = b->next;
        p->cached--;
        return b;
    }
    return ipool::block_slow(p);
}

inline void pool_block_put(TypePool *p, void *block) {
    if (p->cached < ipool::BLOCKS_PER_TYPE) {
        FreeBlock *b = (FreeBlock *)block;
        b->next = p->blocks;
        p->blocks = b;
        p->cached++;
        return;
    }
    ipool::block_release(p, block);
}

// A stack of STACK_WORDS words (uninitialised) with guards around it;
// returns the address of word 0.
inline int32_t *pool_stack_get() {
    if (FreeBlock *s = ipool::free_stacks) {
        ipool::free_stacks = s->next;
        ipool::stacks_cached--;
        return (int32_t *)s;
    }
    return ipool::stack_slow();
}

inline void pool_stack_put(int32_t *stack) {
    if (ipool::stacks_cached < ipool::STACKS_CACHED) {
        FreeBlock *s = (FreeBlock *)stack;
        s->next = ipool::free_stacks;
        ipool::free_stacks = s;
        ipool::stacks_cached++;
        return;
    }
    ipool::stack_release(stack);
}

// Test support: releases the cached blocks and stacks.
void pool_trim();
