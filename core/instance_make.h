// Instance creation in parts, inline for the instance code and for the
// interpreter's call path: a record with its blocks and reserved words, the
// family links, and the pending instance of a call made and unmade in a few
// stores. Internal to the instance code and the interpreter.
#pragma once

#include <cstring>

#include "core/dcb.h"
#include "core/instance.h"
#include "core/instance_lists.h"
#include "core/instance_pool.h"
#include "core/interp_internal.h"
#include "core/vm_mem.h"

#define ORV_ALWAYS_INLINE inline __attribute__((always_inline))

namespace imake {

// The string references held by `r`'s string variables taken (use) or
// dropped with its switch string (release); instance.cpp.
__attribute__((visibility("hidden"))) void use_strings(Instance *r);
__attribute__((visibility("hidden"))) void release_strings(Instance *r);

// A record with its data block and stack, nothing filed yet. Every field is
// set here (pooled records are not zeroed); the list links are set when the
// record is filed.
ORV_ALWAYS_INLINE Instance *make_record(ProcDef *proc, int id, TypePool *pool) {
    Instance *r = pool_record_get();
    const BlockLayout &l = pool->layout;
    uint8_t *block = (uint8_t *)pool_block_get(pool);
    r->locals = (int32_t *)block;
    r->privates = block + l.privates_at;
    r->publics = block + l.publics_at;
    r->locals_at = vm_addr(block);
    r->privates_at = r->locals_at + l.privates_at;
    r->publics_at = r->locals_at + l.publics_at;
    r->code = proc->code;
    r->ip = proc->code;
    r->exit_entry = proc->exit_entry;
    r->error_entry = proc->error_entry;
    r->ncall_depth = 0;
    r->procdef = proc;
    r->private_size = proc->private_size;
    r->public_size = proc->public_size;
    r->fresh = 1;
    r->waiting_caller = nullptr;
    r->stack = pool_stack_get();
    r->switch_value = 0;
    r->switch_string = 0;
    r->case_state = 0;
    r->break_flag = 0;
    r->live_id = id;
    r->waiting_caller_id = 0;
    r->pool_next = nullptr;
    r->data_block = block;
    r->type_pool = pool;
    return r;
}

// Copies and clears of the small blocks most processes have, without loops:
// overlapping chunks cover any size up to 64 bytes (the branches depend only
// on the size, which is the same for every instance of a type).
template <int N> inline void chunk_copy(uint8_t *d, const uint8_t *s) {
    uint8_t t[N];
    memcpy(t, s, N);
    memcpy(d, t, N);
}

ORV_ALWAYS_INLINE void copy_bytes(uint8_t *dst, const uint8_t *src, uint32_t n) {
    if (n > 64) {
        memcpy(dst, src, n);
    } else if (n >= 32) {
        chunk_copy<16>(dst, src);
        chunk_copy<16>(dst + 16, src + 16);
        chunk_copy<16>(dst + n - 32, src + n - 32);
        chunk_copy<16>(dst + n - 16, src + n - 16);
    } else if (n >= 16) {
        chunk_copy<16>(dst, src);
        chunk_copy<16>(dst + n - 16, src + n - 16);
    } else if (n >= 8) {
        chunk_copy<8>(dst, src);
        chunk_copy<8>(dst + n - 8, src + n - 8);
    } else if (n >= 4) {
        chunk_copy<4>(dst, src);
        chunk_copy<4>(dst + n - 4, src + n - 4);
    } else {
        for (uint32_t i = 0; i < n; i++) dst[i] = src[i];
    }
}

ORV_ALWAYS_INLINE void zero_bytes(uint8_t *dst, uint32_t n) {
    static const uint8_t zeros[64] = {};
    if (n > 64) memset(dst, 0, n);
    else copy_bytes(dst, zeros, n);
}

ORV_ALWAYS_INLINE void fill_from_templates(Instance *r, const BlockLayout &l) {
    r->clean_at = ipool::vm_writes;
    uint8_t *loc = (uint8_t *)r->locals;
    uint32_t tmpl = localdata ? (uint32_t)local_size + 4 : 0;
    copy_bytes(loc, localdata, tmpl);
    if (l.locals_bytes > tmpl) zero_bytes(loc + tmpl, l.locals_bytes - tmpl);
    const ProcDef *pd = r->procdef;
    if (pd->pridata) {
        copy_bytes(r->privates, pd->pridata, pd->private_size);
        memset(r->privates + pd->private_size, 0, 4);
    } else {
        zero_bytes(r->privates, l.privates_bytes);
    }
    if (pd->pubdata) {
        copy_bytes(r->publics, pd->pubdata, pd->public_size);
        memset(r->publics + pd->public_size, 0, 4);
    } else {
        zero_bytes(r->publics, l.publics_bytes);
    }
}

// Family words of a new instance `r` (its id word set) whose creator is
// `father`, which is live.
ORV_ALWAYS_INLINE void link_to_father(Instance *r, Instance *father, int id) {
    LOCWORD(r, LOC_SON) = 0;
    LOCWORD(r, LOC_SMALLBRO) = 0;
    LOCWORD(r, LOC_FATHER) = LOCWORD(father, LOC_ID);
    Instance *older = ilist::get_known(LOCWORD(father, LOC_SON));
    if (older) {
        LOCWORD(r, LOC_BIGBRO) = LOCWORD(older, LOC_ID);
        LOCWORD(older, LOC_SMALLBRO) = id;
    } else {
        LOCWORD(r, LOC_BIGBRO) = 0;
    }
    LOCWORD(father, LOC_SON) = id;
}

// Family words of a new instance `r` whose creator is `father` (or none).
ORV_ALWAYS_INLINE void link_family(Instance *r, Instance *father) {
    if (father) {
        link_to_father(r, father, LOCWORD(r, LOC_ID));
        return;
    }
    LOCWORD(r, LOC_SON) = 0;
    LOCWORD(r, LOC_SMALLBRO) = 0;
    LOCWORD(r, LOC_FATHER) = 0;
    LOCWORD(r, LOC_BIGBRO) = 0;
}

// The last steps of every creation: the string references of `r`'s
// variables taken, an empty stack, running.
ORV_ALWAYS_INLINE void start_running(Instance *r, const TypePool *pool) {
    if (pool->string_vars) use_strings(r);
    LOCWORD(r, LOC_STATUS) = STATUS_RUNNING;
    int32_t *stack = r->stack;
    stack[0] = STACK_SIZE_BYTES;
    r->stack_ptr = stack + 1;
}

// The rest of creation up to filing, once `r` has its record fields and
// its block its templates' values: reserved words, family, strings, stack,
// status.
ORV_ALWAYS_INLINE void fill_new(Instance *r, ProcDef *proc, Instance *father, int id, TypePool *pool) {
    LOCWORD(r, LOC_PROCESS_TYPE) = proc->type;
    LOCWORD(r, LOC_ID) = id;
    link_family(r, father);
    start_running(r, pool);
}

// Creation up to filing.
ORV_ALWAYS_INLINE Instance *create(ProcDef *proc, Instance *father, int id) {
    TypePool *pool = pool_for(proc);
    Instance *r = make_record(proc, id, pool);
    fill_from_templates(r, pool->layout);
    fill_new(r, proc, father, id, pool);
    return r;
}

// The fields a run changes, set for a call's run with id `id` (the
// block's fill count among them).
ORV_ALWAYS_INLINE void start_call_run(Instance *r, const ProcDef *proc, int id) {
    r->clean_at = ipool::vm_writes;
    r->ip = proc->code;
    r->exit_entry = proc->exit_entry;
    r->error_entry = proc->error_entry;
    r->switch_value = 0;
    r->switch_string = 0;
    r->case_state = 0;
    r->break_flag = 0;
    r->live_id = id;
}

// The record of a call with its block filled when the type has no ready
// record with a clean block, out of line (instance.cpp): one whose block is
// filled again, else a new record with its type word set and unfiled.
__attribute__((visibility("hidden"))) Instance *other_call_record(ProcDef *proc, int id, TypePool *pool);

// The record of a call with its block filled: a ready record of the type
// whose last run left its block clean, else other_call_record. A ready
// record keeps its block, its stack and the fields fixed per type, and a
// call that ended in the run loop left some fields as creation sets them
// (no call depth, fresh, unfiled); start_call_run sets the others. A clean
// run stored nothing and no code outside the interpreter ran while it ran,
// so the block holds its templates' values everywhere but in the reserved
// words every creation sets (and the type word, which is the same). A dead
// block is out of every list and id slot, so after its run only a stale
// address the program kept can reach it.
ORV_ALWAYS_INLINE Instance *call_record(ProcDef *proc, int id, TypePool *pool) {
    Instance *r = pool->ready;
    if (__builtin_expect(!r, 0)) return other_call_record(proc, id, pool);
    pool->ready = r->pool_next;
    start_call_run(r, proc, id);
    return r;
}

// link_to_father for a call's instance, out of line (instance.cpp): the
// cases link_call does not take inline.
__attribute__((visibility("hidden"))) void link_call_slow(Instance *r, Instance *father, int id);

// Family words of a call's new instance `r` (as link_to_father sets them)
// and the relatives its ending unlinks it from after a clean run: inline
// when `father` has no child named in its son word and its id word is its
// id (so the id slot the word names holds it).
ORV_ALWAYS_INLINE void link_call(Instance *r, Instance *father, int id) {
    int32_t fid = LOCWORD(father, LOC_ID);
    if (__builtin_expect((LOCWORD(father, LOC_SON) | (fid ^ father->live_id)) != 0, 0)) {
        link_call_slow(r, father, id);
        return;
    }
    LOCWORD(r, LOC_FATHER) = fid;
    LOCWORD(r, LOC_SON) = 0;
    LOCWORD(r, LOC_SMALLBRO) = 0;
    LOCWORD(r, LOC_BIGBRO) = 0;
    LOCWORD(father, LOC_SON) = id;
    r->clean_father = father;
}

// Family words of a dying instance `r` taken out of its siblings' chain and
// its father's son word, as the words stand now (a program may have changed
// them).
ORV_ALWAYS_INLINE void unlink_family(Instance *r) {
    int id = LOCWORD(r, LOC_ID);
    if (Instance *older = ilist::get_known(LOCWORD(r, LOC_BIGBRO))) LOCWORD(older, LOC_SMALLBRO) = LOCWORD(r, LOC_SMALLBRO);
    if (Instance *younger = ilist::get_known(LOCWORD(r, LOC_SMALLBRO))) LOCWORD(younger, LOC_BIGBRO) = LOCWORD(r, LOC_BIGBRO);
    if (Instance *father = ilist::get_known(LOCWORD(r, LOC_FATHER)))
        if (LOCWORD(father, LOC_SON) == id) LOCWORD(father, LOC_SON) = LOCWORD(r, LOC_BIGBRO);
}

// unlink_family of a call's instance `r` at the end of a clean run. Only
// calls it made wrote family words meanwhile (no store, no code outside
// the interpreter, no other creation or ending: those count as writes),
// and each such call's ending restored what its creation changed, so the
// words are as `r`'s creation left them: its father's son word is `r`'s
// id, its younger-sibling word 0, and the older sibling and father words
// name clean_older (when not 0) and clean_father.
ORV_ALWAYS_INLINE void unlink_clean(Instance *r) {
    int32_t bigbro = LOCWORD(r, LOC_BIGBRO);
    if (bigbro) LOCWORD(r->clean_older, LOC_SMALLBRO) = 0;
    LOCWORD(r->clean_father, LOC_SON) = bigbro;
}

} // namespace imake

// A called instance made pending, its creator `father` live (so the lookup
// tables exist) and run as the next level of the run loop; null when no id
// is free.
ORV_ALWAYS_INLINE Instance *instance_call_make(ProcDef *proc, Instance *father) {
    int id = ilist::id_counter;
    Instance **slot = ilist::counter_slot(id);
    if (__builtin_expect(*slot != nullptr, 0)) {
        if ((id = instance_getid()) < 0) return nullptr;
        slot = &hashed_by_id[id & 0xFFFF];
    }
    ilist::id_counter = id + 1;   // where instance_getid() leaves it too
    TypePool *pool = pool_for(proc);
    Instance *r = imake::call_record(proc, id, pool);
    LOCWORD(r, LOC_ID) = id;
    imake::link_call(r, father, id);
    imake::start_running(r, pool);
    *slot = r;
    ilist::push_pending(r);
    return r;
}

// True when `r` is the newest pending instance: created for a call and seen
// by nothing outside the interpreter since (no hook ran for it, no list
// holds it but the id slot).
inline bool instance_is_newest_pending(const Instance *r) { return r == ilist::pending_top; }

// A pending call instance `r` (instance_is_newest_pending) that has ended
// without an exit handler, once its waiting caller has its result: it is
// destroyed as instance_destroy would destroy it (no hooks run: none ran
// at its creation) and its record, still holding its block and stack, is
// kept ready for the next call of its type.
ORV_ALWAYS_INLINE void instance_call_end(Instance *r) {
    TypePool *pool = (TypePool *)r->type_pool;
    if (__builtin_expect((pool->string_vars | r->switch_string) != 0, 0)) imake::release_strings(r);
    Instance **ready;
    if (__builtin_expect(r->clean_at == ipool::vm_writes, 1)) {
        imake::unlink_clean(r);
        ready = &pool->ready;
    } else {
        imake::unlink_family(r);
        ready = &pool->ready_dirty;
    }
    ilist::remove_by_id(r, r->live_id);
    ilist::pop_pending(r);
    interp_forget_instance(r);
    r->live_id = 0;
    r->pool_next = *ready;
    *ready = r;
}
