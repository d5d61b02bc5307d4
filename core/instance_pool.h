// Pools behind instance creation: records, data blocks and stacks.
//
// A script function call creates and destroys an instance, so none of these
// may cost a system allocation per call. Records are carved from chunks and
// never returned to the system (stale pointers stay readable; see
// Instance::live_id). Data blocks live in the VM address space, one block
// per instance holding locals, privates and publics; freed blocks wait in a
// small cache per process type. Stacks are native memory with guard words
// below and above the 1024 words, so an instruction that runs past either
// end before the stack check fires only touches guard words.
#pragma once

#include <cstddef>
#include <cstdint>

struct Instance;
struct ProcDef;

constexpr int STACK_GUARD_WORDS = 8;

// A zeroed record; ends the program with an out-of-memory error on failure.
Instance *pool_record_get();
void pool_record_put(Instance *r);

// Layout of one data block: locals, then privates, then publics, each
// 16-byte aligned and 4 bytes larger than its data (locals are never shorter
// than the reserved words).
struct BlockLayout {
    uint32_t locals_bytes, privates_bytes, publics_bytes;
    uint32_t privates_at, publics_at, total;
};
BlockLayout pool_block_layout(const ProcDef *proc);

// An uninitialised block of layout.total bytes for `proc`; out-of-memory
// ends the program.
void *pool_block_get(const ProcDef *proc, const BlockLayout &layout);
void pool_block_put(const ProcDef *proc, void *block, uint32_t total);

// A stack of STACK_WORDS words (uninitialised) with guards around it;
// returns the address of word 0.
int32_t *pool_stack_get();
void pool_stack_put(int32_t *stack);

// Test support: releases the cached blocks and stacks.
void pool_trim();
