// Allocation + free of small blocks in the VM heap against the C library's
// malloc: ns per pair for several orders. Run: bench_vm_alloc [rounds]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "core/vm_mem.h"

namespace {

struct Allocator {
    const char *name;
    void *(*alloc)(size_t);
    void (*release)(void *);
};

const Allocator allocators[] = {
    {"vm", vm_malloc, vm_free},
    {"libc", malloc, free},
};

std::vector<size_t> sizes;    // 16..512, random mix
std::vector<uint32_t> slots;  // random slot order
volatile uint8_t sink;

// One block at a time: allocate, touch, free.
size_t pairs_lifo_single(const Allocator &a, size_t rounds) {
    for (size_t i = 0; i < rounds; i++) {
        uint8_t *p = (uint8_t *)a.alloc(sizes[i % sizes.size()]);
        p[0] = (uint8_t)i;
        a.release(p);
    }
    return rounds;
}

// 64 blocks, freed in reverse order.
size_t pairs_lifo_batch(const Allocator &a, size_t rounds) {
    void *stack[64];
    size_t k = 0;
    for (size_t r = 0; r < rounds / 64; r++) {
        for (int i = 0; i < 64; i++) {
            stack[i] = a.alloc(sizes[k++ % sizes.size()]);
            ((uint8_t *)stack[i])[0] = (uint8_t)i;
        }
        for (int i = 63; i >= 0; i--) a.release(stack[i]);
    }
    return rounds / 64 * 64;
}

// 1024 live blocks; each step frees a random one and allocates a new one.
size_t pairs_random(const Allocator &a, size_t rounds) {
    std::vector<void *> live(1024);
    for (size_t i = 0; i < live.size(); i++) live[i] = a.alloc(sizes[i]);
    for (size_t i = 0; i < rounds; i++) {
        uint32_t s = slots[i % slots.size()];
        a.release(live[s]);
        live[s] = a.alloc(sizes[i % sizes.size()]);
        ((uint8_t *)live[s])[0] = (uint8_t)i;
    }
    for (void *p : live) a.release(p);
    return rounds;
}

// The blocks of one instance: record, three data blocks, a 4 KiB stack.
size_t pairs_instance(const Allocator &a, size_t rounds) {
    static const size_t parts[] = {256, 64, 32, 400, 4096};
    void *block[5];
    for (size_t r = 0; r < rounds / 5; r++) {
        for (int i = 0; i < 5; i++) {
            block[i] = a.alloc(parts[i]);
            ((uint8_t *)block[i])[0] = (uint8_t)r;
        }
        for (int i = 0; i < 5; i++) a.release(block[i]);
    }
    return rounds / 5 * 5;
}

struct Pattern {
    const char *name;
    size_t (*run)(const Allocator &, size_t);
};

const Pattern patterns[] = {
    {"lifo single", pairs_lifo_single},
    {"lifo batch 64", pairs_lifo_batch},
    {"random 1024 live", pairs_random},
    {"instance blocks", pairs_instance},
};

double ns_per_pair(const Pattern &p, const Allocator &a, size_t rounds) {
    p.run(a, rounds / 10);  // warm up
    auto t0 = std::chrono::steady_clock::now();
    size_t pairs = p.run(a, rounds);
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / (double)pairs;
}

} // namespace

int main(int argc, char **argv) {
    size_t rounds = argc > 1 ? strtoull(argv[1], nullptr, 10) : 5000000;
    std::mt19937 rng(1);
    for (int i = 0; i < 4096; i++) sizes.push_back(16 + rng() % 497);
    for (int i = 0; i < 4096; i++) slots.push_back(rng() % 1024);

    printf("%-18s %10s %10s\n", "ns per pair", "vm", "libc");
    for (const Pattern &p : patterns) {
        printf("%-18s", p.name);
        for (const Allocator &a : allocators) printf(" %10.1f", ns_per_pair(p, a, rounds));
        printf("\n");
    }
    sink = 0;
    return 0;
}
