// Pools behind instance creation: the slow paths (see instance_pool.h).
#include "core/instance_pool.h"

#include <cstdlib>
#include <cstring>

#include "core/dcb.h"
#include "core/runtime_error.h"
#include "core/vm_mem.h"

Instance *ipool::free_records;
FreeBlock *ipool::free_stacks;
int ipool::stacks_cached;
TypePool **ipool::pools_by_type;
int ipool::pools_size;
uint64_t ipool::vm_writes;
unsigned ipool::epoch = 1;

static constexpr int RECORD_CHUNK = 256;

// Carves one zeroed chunk into the free list. Linking from the last record down makes the list
// hand them out in address order, and `live_id` is 0 from the start. The returned head is still on
// the list; pool_record_get() takes it off.
Instance *ipool::grow_records() {
    Instance *chunk = (Instance *)calloc(RECORD_CHUNK, sizeof(Instance));
    if (!chunk) runtime_out_of_memory("instance records");
    for (int i = RECORD_CHUNK - 1; i >= 0; i--) {
        chunk[i].pool_next = free_records;
        free_records = &chunk[i];
    }
    return free_records;
}

// ---- data blocks -----------------------------------------------------------

static inline uint32_t align16(uint32_t n) { return (n + 15u) & ~15u; }

// Each part is its data plus 4 bytes, and the next part starts at the following multiple of 16: a
// private_size of 10 needs 14 bytes and takes 16, while 16 needs 20 and takes 32.
static BlockLayout make_layout(const ProcDef *proc) {
    BlockLayout l;
    uint32_t locals = (uint32_t)local_size;
    if (locals < LOC_RESERVED_WORDS * 4) locals = LOC_RESERVED_WORDS * 4;
    l.locals_bytes = locals + 4;
    l.privates_bytes = (uint32_t)proc->private_size + 4;
    l.publics_bytes = (uint32_t)proc->public_size + 4;
    l.privates_at = align16(l.locals_bytes);
    l.publics_at = l.privates_at + align16(l.privates_bytes);
    l.total = l.publics_at + align16(l.publics_bytes);
    return l;
}

static TypePool odd_pool;   // process types outside 0..65535 (never in an image)

// The ready records' blocks, stacks and records go back to their pools.
static void drop_ready(Instance **list) {
    while (Instance *r = *list) {
        *list = r->pool_next;
        // The list has already moved on, because pool_record_put() overwrites `pool_next`.
        pool_stack_put(r->stack);
        vm_free(r->data_block);
        r->stack = r->stack_ptr = nullptr;
        r->data_block = nullptr;
        pool_record_put(r);
    }
}

static void drop_blocks(TypePool *p) {
    drop_ready(&p->ready);
    drop_ready(&p->ready_dirty);
    while (FreeBlock *b = p->blocks) {
        p->blocks = b->next;
        vm_free(b);
    }
    p->cached = 0;
}

TypePool *ipool::pool_slow(const ProcDef *proc) {
    TypePool *p = &odd_pool;
    int t = proc->type;
    if (t >= 0 && t < 65536) {
        if (t >= pools_size) {
            // At least doubles, or jumps straight to the type: from size 6, type 6 gives 12 and
            // type 40 gives 41.
            int n = t + 1 > 2 * pools_size ? t + 1 : 2 * pools_size;
            TypePool **grown = (TypePool **)realloc(pools_by_type, n * sizeof *grown);
            if (!grown) runtime_out_of_memory("process type pools");
            // realloc leaves the new tail undefined, and the null test below relies on it being
            // zero.
            memset(grown + pools_size, 0, (n - pools_size) * sizeof *grown);
            pools_by_type = grown;
            pools_size = n;
        }
        if (!pools_by_type[t]) pools_by_type[t] = new TypePool;
        p = pools_by_type[t];
    }
    // A new entry has a null `proc`, so it takes this branch too.
    if (p->proc != proc || p->local_size != local_size || p->local_strings != local_strings ||
        p->private_size != proc->private_size || p->public_size != proc->public_size || p->code != proc->code ||
        p->code_size != proc->code_size || p->params != proc->params) {
        // Cached blocks have the old layout's size and ready records carry the old code and sizes,
        // so both go before the fields change.
        drop_blocks(p);
        epoch++;
        p->code = proc->code;
        p->code_size = proc->code_size;
        p->xcode = nullptr;
        p->xcode_generation = 0;
        p->proc = proc;
        p->local_size = local_size;
        p->local_strings = local_strings;
        p->private_size = proc->private_size;
        p->public_size = proc->public_size;
        p->params = proc->params;
        p->layout = make_layout(proc);
        p->string_vars = local_strings + proc->string_count + proc->pubstring_count;
        uint32_t params = proc->params > 0 ? (uint32_t)proc->params : 0;
        // Counts the 4 extra bytes too: a private_size of 8 gives room for 3 words, so 5
        // parameters are cut to 3.
        uint32_t room = ((uint32_t)proc->private_size + 4) / 4;
        p->arg_words = params < room ? params : room;
    }
    proc->pool = p;
    // Read after the possible increment above, so the next pool_for() takes its short path.
    proc->pool_epoch = epoch;
    return p;
}

void *ipool::block_slow(TypePool *p) {
    void *b = vm_malloc(p->layout.total);
    if (!b) runtime_out_of_memory("process data");
    return b;
}

void ipool::block_release(TypePool *, void *block) { vm_free(block); }

// ---- stacks ----------------------------------------------------------------

static constexpr int STACK_ALLOC_WORDS = STACK_GUARD_WORDS + STACK_WORDS + STACK_GUARD_WORDS;

// Returns the address of word 0, past the lower guard; stack_release() steps back by the same
// amount to free the block.
int32_t *ipool::stack_slow() {
    int32_t *block = (int32_t *)calloc(STACK_ALLOC_WORDS, sizeof(int32_t));
    if (!block) runtime_out_of_memory("process stack");
    return block + STACK_GUARD_WORDS;
}

void ipool::stack_release(int32_t *stack) { free(stack - STACK_GUARD_WORDS); }

void pool_trim() {
    using namespace ipool;
    // Makes every ProcDef's kept entry pointer stale, so pool_for() looks it up again instead of
    // using a deleted entry.
    epoch++;
    for (int t = 0; t < pools_size; t++)
        if (TypePool *p = pools_by_type[t]) {
            drop_blocks(p);
            delete p;
        }
    free(pools_by_type);
    pools_by_type = nullptr;
    pools_size = 0;
    drop_blocks(&odd_pool);
    // This entry is static and stays; a null `proc` forces it to be remade at its next use.
    odd_pool.proc = nullptr;
    // Comes after the drops above, which put the ready records' stacks on this list.
    while (FreeBlock *s = free_stacks) {
        free_stacks = s->next;
        stack_release((int32_t *)s);
    }
    stacks_cached = 0;
}
