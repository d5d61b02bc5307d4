// Instance creation, cloning and destruction, and the family links.
//
// Creation files a new instance everywhere at once (all-list head, id slot,
// address, type and priority-0 buckets) and calls the create hooks last;
// destruction calls the destroy hooks first and unfiles everything before
// the record, data block and stack go back to their pools. Family links
// live in the reserved local words: father, son (youngest child), smallbro
// (next younger sibling) and bigbro (next older sibling).
#include <cstring>

#include "core/dcb.h"
#include "core/instance.h"
#include "core/instance_lists.h"
#include "core/instance_make.h"
#include "core/instance_pool.h"
#include "core/interp_internal.h"
#include "core/string_pool.h"
#include "core/sysproc.h"

Instance *first_instance;
int ilist::live_count;


static inline int32_t &word(Instance *r, int w) { return r->locals[w]; }

// Calls `f` for the byte offset of every string variable of `r`'s three blocks.
template <class F> static void for_each_string(Instance *r, F f) {
    uint8_t *loc = (uint8_t *)r->locals;
    uint32_t loc_limit = (uint32_t)local_size;
    for (int i = 0; i < local_strings; i++)
        if (localstr[i] + 4 <= loc_limit + 4) f(loc + localstr[i]);
    const ProcDef *pd = r->procdef;
    for (int i = 0; i < pd->string_count; i++)
        if (pd->strings[i] + 4 <= (uint32_t)pd->private_size + 4) f(r->privates + pd->strings[i]);
    for (int i = 0; i < pd->pubstring_count; i++)
        if (pd->pubstrings[i] + 4 <= (uint32_t)pd->public_size + 4) f(r->publics + pd->pubstrings[i]);
}

void imake::use_strings(Instance *r) {
    for_each_string(r, [](uint8_t *p) {
        int id;
        memcpy(&id, p, 4);
        string_use(id);
    });
}

void imake::release_strings(Instance *r) {
    if (((TypePool *)r->type_pool)->string_vars)
        for_each_string(r, [](uint8_t *p) {
            int id;
            memcpy(&id, p, 4);
            string_discard(id);
        });
    if (r->switch_string) string_discard(r->switch_string);
}

Instance *imake::other_call_record(ProcDef *proc, int id, TypePool *pool) {
    Instance *r = pool->ready_dirty;
    if (r) {
        pool->ready_dirty = r->pool_next;
        fill_from_templates(r, pool->layout);
        start_call_run(r, proc, id);
    } else {
        r = make_record(proc, id, pool);
        fill_from_templates(r, pool->layout);
        r->next = r->prev = nullptr;
        r->last_priority = ilist::UNFILED;
    }
    LOCWORD(r, LOC_PROCESS_TYPE) = proc->type;
    return r;
}

void imake::link_call_slow(Instance *r, Instance *father, int id) {
    Instance *older = ilist::get_known(LOCWORD(father, LOC_SON));
    link_to_father(r, father, id);
    // The words name these two when their id words are their ids; else
    // the ending must read them, and the block is filled again after it.
    bool named = LOCWORD(r, LOC_FATHER) == father->live_id && (!older || LOCWORD(older, LOC_ID) == older->live_id);
    if (!named) r->clean_at = ipool::NEVER_CLEAN;
    r->clean_father = father;
    r->clean_older = older;
}

// Files `r` in the all-list and the address, type and priority buckets (the
// tables exist).
static inline __attribute__((always_inline)) void file_in_lists(Instance *r, int priority) {
    r->prev = nullptr;
    r->next = first_instance;
    if (first_instance) first_instance->prev = r;
    first_instance = r;
    ilist::add_by_instance(&hashed_by_instance[ilist::address_slot(r)], r);
    ilist::add_by_type(&hashed_by_type[word(r, LOC_PROCESS_TYPE) & 0xFFFF], r);
    ilist::add_priority(r, priority);
}

// Files an eagerly created instance; pending ones go first, being older.
static inline __attribute__((always_inline)) void file_instance(Instance *r, int priority) {
    ilist::file_pending();
    if (!hashed_by_priority) ilist::ensure_tables();
    ilist::add_by_id(r, word(r, LOC_ID));
    file_in_lists(r, priority);
    ilist::live_count++;
}

static void call_create_hooks(Instance *r);

// Files `r` and the pending instances below it, oldest first, each with the
// create hooks it was spared while pending; a hook that looks at the lists
// meanwhile finds the younger ones not yet filed, and one that destroys one
// of them leaves it out.
static void file_from(Instance *r) {
    if (!r) return;
    file_from(r->pending_below);
    if (r->last_priority != ilist::UNFILED || !r->live_id) return;   // destroyed (its record maybe reused)
    file_in_lists(r, 0);
    ilist::live_count++;
    if (instance_create_hook_count) call_create_hooks(r);
}

void ilist::file_pending_slow() {
    Instance *top = pending_top;
    pending_top = nullptr;
    file_from(top);
}

static inline __attribute__((always_inline)) void unfile_instance(Instance *r) {
    ilist::remove_by_id(r, r->live_id);   // its slot, whatever the program made of its id word
    // Unfiled: the newest pending instance (see instance_destroy), or one of
    // a batch being filed.
    if (r->last_priority == ilist::UNFILED) {
        if (r == ilist::pending_top) ilist::pop_pending(r);
        return;
    }
    ilist::live_count--;
    if (r->prev) r->prev->next = r->next;
    else if (first_instance == r) first_instance = r->next;
    if (r->next) r->next->prev = r->prev;
    r->next = r->prev = nullptr;
    ilist::remove_by_instance(&hashed_by_instance[ilist::address_slot(r)], r);
    ilist::remove_by_type(&hashed_by_type[word(r, LOC_PROCESS_TYPE) & 0xFFFF], r);
    ilist::remove_priority(r);
}

static void call_create_hooks(Instance *r) {
    ipool::note_writes();
    for (int i = 0; i < instance_create_hook_count; i++) instance_create_hook_list[i](r);
}

Instance *instance_new(ProcDef *proc, Instance *father) {
    if (!proc) return nullptr;
    int id = ilist::next_id();
    if (id < 0) return nullptr;
    Instance *r = imake::create(proc, father, id);
    file_instance(r, 0);
    call_create_hooks(r);
    return r;
}

Instance *instance_duplicate(Instance *src) {
    if (!src) return nullptr;
    int id = ilist::next_id();
    if (id < 0) return nullptr;
    ProcDef *proc = src->procdef;
    TypePool *pool = pool_for(proc);
    Instance *r = imake::make_record(proc, id, pool);
    memcpy(r->data_block, src->data_block, pool->layout.total);
    r->code = src->code;
    r->ip = src->ip;
    r->exit_entry = src->exit_entry;
    r->error_entry = src->error_entry;
    r->ncall_depth = src->ncall_depth;
    word(r, LOC_ID) = id;
    imake::link_family(r, src);
    if (pool->string_vars) imake::use_strings(r);
    int p = word(r, LOC_PRIORITY);
    if (p < MIN_PRIORITY || p > MAX_PRIORITY) word(r, LOC_PRIORITY) = p = p < MIN_PRIORITY ? MIN_PRIORITY : MAX_PRIORITY;
    file_instance(r, p);
    size_t used = (size_t)(src->stack_ptr - src->stack);
    if (used > (size_t)STACK_WORDS) used = STACK_WORDS;
    memcpy(r->stack, src->stack, used * sizeof(int32_t));
    r->stack[0] = src->stack[0];
    r->stack_ptr = r->stack + 1;
    word(r, LOC_STATUS) = STATUS_RUNNING;
    call_create_hooks(r);
    return r;
}

void instance_destroy(Instance *r) {
    if (!r || !r->live_id) return;
    // A pending instance leaves the pending stack itself only from its top,
    // and without hooks (its create hooks have not run).
    if (r->last_priority == ilist::UNFILED && !instance_is_newest_pending(r)) ilist::file_pending();
    word(r, LOC_STATUS) = STATUS_RUNNING;
    if (instance_destroy_hook_count && r->last_priority != ilist::UNFILED) {
        ipool::note_writes();
        for (int i = 0; i < instance_destroy_hook_count; i++) instance_destroy_hook_list[i](r);
        if (!r->live_id) return;   // a hook destroyed it already
    }
    imake::release_strings(r);
    // A caller still waiting when `r` goes away without finishing (destroyed
    // by a module) gets `r`'s id as the result.
    if (r->waiting_caller) ilist::wake_waiting_caller(r, word(r, LOC_ID));
    imake::unlink_family(r);

    unfile_instance(r);

    interp_forget_instance(r);
    pool_stack_put(r->stack);
    pool_block_put((TypePool *)r->type_pool, r->data_block);
    r->stack = r->stack_ptr = nullptr;
    r->data_block = nullptr;
    pool_record_put(r);
}

void instance_destroy_all(Instance *except) {
    ilist::file_pending();
    // Restart from the list head after every destruction: destroy hooks may
    // destroy further instances.
    for (;;) {
        Instance *r = first_instance;
        if (r && r == except) r = r->next;
        if (!r) return;
        instance_destroy(r);
    }
}

Instance *instance_getfather(Instance *r) { return r ? instance_get(word(r, LOC_FATHER)) : nullptr; }
Instance *instance_getson(Instance *r) { return r ? instance_get(word(r, LOC_SON)) : nullptr; }
Instance *instance_getbigbro(Instance *r) { return r ? instance_get(word(r, LOC_BIGBRO)) : nullptr; }
Instance *instance_getsmallbro(Instance *r) { return r ? instance_get(word(r, LOC_SMALLBRO)) : nullptr; }

void instance_set_waiting_caller(Instance *r, Instance *caller) { ilist::set_waiting_caller(r, caller); }

Instance *instance_waiting_caller(Instance *r) { return ilist::waiting_caller(r); }

int instance_count(void) {
    int n = ilist::live_count;
    for (Instance *r = ilist::pending_top; r; r = r->pending_below) n++;
    return n;
}

void instance_reset_all(void) {
    instance_destroy_all(nullptr);
    pool_trim();
    instance_lists_reset();
    must_exit = 0;
    exit_value = 0;
    debug_next = 0;
    debug_mode = 0;
    force_debug = 0;
    trace_sentence = -1;
    trace_instance = nullptr;
}
