// Pools behind instance creation (see instance_pool.h).
#include "core/instance_pool.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/dcb.h"
#include "core/instance.h"
#include "core/runtime_error.h"
#include "core/vm_mem.h"

// ---- records ---------------------------------------------------------------

static constexpr int RECORD_CHUNK = 256;
static Instance *free_records;

Instance *pool_record_get() {
    if (!free_records) {
        Instance *chunk = (Instance *)calloc(RECORD_CHUNK, sizeof(Instance));
        if (!chunk) runtime_out_of_memory("instance records");
        for (int i = RECORD_CHUNK - 1; i >= 0; i--) {
            chunk[i].pool_next = free_records;
            free_records = &chunk[i];
        }
    }
    Instance *r = free_records;
    free_records = r->pool_next;
    memset(r, 0, sizeof *r);
    return r;
}

void pool_record_put(Instance *r) {
    // Keep the record readable and recognisably dead.
    r->live_id = 0;
    r->pool_next = free_records;
    free_records = r;
}

// ---- data blocks -----------------------------------------------------------

static inline uint32_t align16(uint32_t n) { return (n + 15u) & ~15u; }

BlockLayout pool_block_layout(const ProcDef *proc) {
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

namespace {
struct BlockCache {
    uint32_t total = 0;
    std::vector<void *> blocks;
};
constexpr size_t BLOCKS_PER_TYPE = 64;
std::vector<BlockCache> block_caches;

BlockCache *cache_for(const ProcDef *proc) {
    if (proc->type < 0 || proc->type >= 65536) return nullptr;
    if ((size_t)proc->type >= block_caches.size()) block_caches.resize(proc->type + 1);
    return &block_caches[proc->type];
}
} // namespace

void *pool_block_get(const ProcDef *proc, const BlockLayout &layout) {
    BlockCache *c = cache_for(proc);
    if (c && c->total == layout.total && !c->blocks.empty()) {
        void *b = c->blocks.back();
        c->blocks.pop_back();
        return b;
    }
    void *b = vm_malloc(layout.total);
    if (!b) runtime_out_of_memory("process data");
    return b;
}

void pool_block_put(const ProcDef *proc, void *block, uint32_t total) {
    BlockCache *c = cache_for(proc);
    if (c) {
        if (c->total != total) {
            for (void *b : c->blocks) vm_free(b);
            c->blocks.clear();
            c->total = total;
        }
        if (c->blocks.size() < BLOCKS_PER_TYPE) {
            c->blocks.push_back(block);
            return;
        }
    }
    vm_free(block);
}

// ---- stacks ----------------------------------------------------------------

static constexpr int STACK_ALLOC_WORDS = STACK_GUARD_WORDS + STACK_WORDS + STACK_GUARD_WORDS;
static constexpr size_t STACKS_CACHED = 1024;
static std::vector<int32_t *> free_stacks;

int32_t *pool_stack_get() {
    if (!free_stacks.empty()) {
        int32_t *s = free_stacks.back();
        free_stacks.pop_back();
        return s;
    }
    int32_t *block = (int32_t *)calloc(STACK_ALLOC_WORDS, sizeof(int32_t));
    if (!block) runtime_out_of_memory("process stack");
    return block + STACK_GUARD_WORDS;
}

void pool_stack_put(int32_t *stack) {
    if (free_stacks.size() < STACKS_CACHED) {
        free_stacks.push_back(stack);
        return;
    }
    free(stack - STACK_GUARD_WORDS);
}

void pool_trim() {
    for (BlockCache &c : block_caches)
        for (void *b : c.blocks) vm_free(b);
    block_caches.clear();
    for (int32_t *s : free_stacks) free(s - STACK_GUARD_WORDS);
    free_stacks.clear();
}
