// The VM address space: placement, alignment, reuse, realloc, the vm_valid
// boundaries, bad pointers and concurrent use.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "core/vm_mem.h"

namespace {

// Drives the one process-wide VM heap through its allocation calls and checks the results both as
// host pointers and as 32-bit VM addresses. No case resets the heap, so free blocks, vm_top and
// the byte counts carry over from one case to the next. Expected positions therefore come from
// pointers or values read in the same case. Several cases allocate an extra block after the one
// under test, which keeps that block away from the top of the heap.
uint32_t addr_of(const void *p) { return vm_addr(p); }

TEST(VmMem, BlocksAreAlignedInsideTheRegionAndUsable) {
    for (size_t n : {0, 1, 7, 8, 9, 16, 24, 100, 1000, 1024, 1025, 5000, 70000}) {
        uint8_t *p = (uint8_t *)vm_malloc(n);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ((uintptr_t)p % 16, 0u) << n;
        EXPECT_TRUE(vm_contains(p));
        EXPECT_GE(addr_of(p), VM_FIRST_ADDRESS);
        EXPECT_GE(vm_usable_size(p), n);
        EXPECT_TRUE(vm_valid(addr_of(p), (uint32_t)vm_usable_size(p)));
        // Filling the whole usable size, not just n, holds the allocator to the size it reports.
        memset(p, 0xAB, vm_usable_size(p));
        vm_free(p);
    }
}

TEST(VmMem, FreedBlocksAreReusedBySameSize) {
    std::vector<void *> keep;  // blocks after the freed one, so it is not at the top
    void *a = vm_malloc(40);
    keep.push_back(vm_malloc(40));
    vm_free(a);
    void *b = vm_malloc(33);  // same class as 40
    EXPECT_EQ(a, b);
    void *c = vm_malloc(40);
    // b is live again, so the same class must now supply a different block.
    EXPECT_NE(c, b);
    vm_free(b);
    vm_free(c);
    for (void *p : keep) vm_free(p);
}

TEST(VmMem, AllocatedBytesFollowLiveBlocks) {
    size_t before = vm_allocated_bytes();
    void *p = vm_malloc(100);
    // The count rises by the usable size, which may exceed the 100 bytes requested.
    EXPECT_EQ(vm_allocated_bytes(), before + vm_usable_size(p));
    vm_free(p);
    EXPECT_EQ(vm_allocated_bytes(), before);
    EXPECT_GE(vm_committed_bytes(), (size_t)(vm_top - VM_FIRST_ADDRESS));
}

TEST(VmMem, CallocZeroFillsReusedMemory) {
    void *guard = vm_malloc(16);
    uint8_t *p = (uint8_t *)vm_malloc(200);
    void *after = vm_malloc(16);
    // Dirty bytes make a skipped clear visible once the block is reused.
    memset(p, 0xFF, 200);
    vm_free(p);
    uint8_t *q = (uint8_t *)vm_calloc(50, 4);
    // 50 * 4 is the same 200 bytes. Without the same block back, the zero check could pass on
    // memory that was never dirtied.
    ASSERT_EQ(q, p);
    for (int i = 0; i < 200; i++) ASSERT_EQ(q[i], 0) << i;
    vm_free(q);
    vm_free(after);
    vm_free(guard);
    EXPECT_EQ(vm_calloc(SIZE_MAX / 2, 4), nullptr);  // count * size overflows
}

TEST(VmMem, ReallocKeepsDataWhenGrowingAndShrinking) {
    uint8_t *p = (uint8_t *)vm_malloc(24);
    void *blocker = vm_malloc(16);  // p is not the last block: growing must move it
    for (int i = 0; i < 24; i++) p[i] = (uint8_t)i;
    uint8_t *q = (uint8_t *)vm_realloc(p, 3000);
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 24; i++) ASSERT_EQ(q[i], i);
    for (int i = 0; i < 3000; i++) q[i] = (uint8_t)(i * 7);
    uint8_t *r = (uint8_t *)vm_realloc(q, 10);
    ASSERT_NE(r, nullptr);
    for (int i = 0; i < 10; i++) ASSERT_EQ(r[i], (uint8_t)(i * 7));
    uint8_t *big = (uint8_t *)vm_malloc(1 << 20);
    big[0] = 1;
    big[(1 << 20) - 1] = 2;
    uint8_t *smaller = (uint8_t *)vm_realloc(big, 100);  // a large shrink moves
    ASSERT_NE(smaller, nullptr);
    EXPECT_EQ(smaller[0], 1);
    void *empty = vm_realloc(nullptr, 0);  // malloc(0): a minimal block
    EXPECT_NE(empty, nullptr);
    vm_free(empty);
    vm_free(smaller);
    vm_free(r);
    vm_free(blocker);
    // Size 0 with a live block gives null, unlike the null pointer with size 0 above.
    EXPECT_EQ(vm_realloc(vm_malloc(8), 0), nullptr);
}

TEST(VmMem, LastBlockGrowsInPlace) {
    // An unusual size: no earlier test left a free block of its class.
    constexpr size_t first = 7000000, grown = 50u << 20;
    uint8_t *p = (uint8_t *)vm_malloc(first);
    p[first - 1] = 9;
    uint8_t *q = (uint8_t *)vm_realloc(p, grown);  // beyond the committed top
    ASSERT_EQ(q, p);
    EXPECT_EQ(q[first - 1], 9);
    // Touching the last byte shows that the added range is really committed.
    q[grown - 1] = 1;
    EXPECT_TRUE(vm_valid(addr_of(q), (uint32_t)grown));
    vm_free(q);
}

TEST(VmMem, ValidBoundaries) {
    uint8_t *p = (uint8_t *)vm_malloc(64);
    uint32_t a = addr_of(p);
    // Read after the allocation, which may itself raise the top.
    uint32_t top = vm_top;
    // A range passes when it starts at or above VM_FIRST_ADDRESS and its end does not exceed top:
    // top - 4 with 4 bytes ends at top, top - 3 ends one past it. A 32-bit sum would mislead: a +
    // 0xFFFFFFFF wraps to a - 1, which is below top.
    struct Case {
        uint32_t addr, len;
        bool ok;
    } cases[] = {
        {0, 0, false},
        {0, 4, false},
        {VM_FIRST_ADDRESS - 1, 1, false},
        {VM_FIRST_ADDRESS, 4, true},
        {a, 64, true},
        {top - 4, 4, true},
        {top, 0, true},
        {top - 3, 4, false},
        {top, 1, false},
        {0xFFFFFFFFu, 2, false},  // addr + len wraps around
        {a, 0xFFFFFFFFu, false},
        {VM_FIRST_ADDRESS, top, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(vm_valid(c.addr, c.len), c.ok) << std::hex << c.addr << "+" << c.len;
        EXPECT_EQ(vm_ptr_checked(c.addr, c.len) != nullptr, c.ok);
    }
    EXPECT_EQ(vm_ptr(a), p);
    EXPECT_EQ(vm_addr(nullptr), 0u);
    vm_free(p);
}

TEST(VmMem, LargeBlocksAndExhaustion) {
    size_t n = 64u << 20;
    uint8_t *p = (uint8_t *)vm_malloc(n);
    ASSERT_NE(p, nullptr);
    p[0] = 1;
    p[n - 1] = 2;
    EXPECT_TRUE(vm_valid(addr_of(p), (uint32_t)n));
    vm_free(p);
    // Cut to 32 bits this size would be 0, which vm_malloc accepts, so it must be refused at full
    // width.
    EXPECT_EQ(vm_malloc((size_t)1 << 32), nullptr);
    EXPECT_EQ(vm_malloc(SIZE_MAX), nullptr);
    EXPECT_EQ(vm_realloc(vm_malloc(8), SIZE_MAX - 4), nullptr);
}

TEST(VmMem, BadPointersAreIgnored) {
    vm_free(nullptr);
    uint8_t *p = (uint8_t *)vm_malloc(64);
    void *after = vm_malloc(64);
    memset(p, 0, 64);
    int host = 0;
    vm_free(&host);     // not in the region
    vm_free(p + 16);    // not a block start
    vm_free(p + 1);     // misaligned
    EXPECT_EQ(vm_usable_size(p + 16), 0u);
    EXPECT_EQ(vm_realloc(&host, 10), nullptr);
    // Both frees come before the next allocation; otherwise the second could release a block that
    // has a new owner.
    vm_free(p);
    vm_free(p);         // double free
    void *q = vm_malloc(64);
    void *r = vm_malloc(64);
    EXPECT_EQ(q, p);
    EXPECT_NE(r, p);    // the double free did not list p twice
    vm_free(q);
    vm_free(r);
    vm_free(after);
}

TEST(VmMem, DamagedFreeListNeverLeavesTheHeap) {
    void *a = vm_malloc(48);
    void *guard = vm_malloc(48);
    vm_free(a);
    *(uint32_t *)a = 0xFFFFFFF0u;  // a program overwrites the free block's link
    // One round may only take the damaged block itself; later rounds would meet its overwritten
    // link.
    for (int i = 0; i < 3; i++) {   // the damaged list is dropped, never followed
        uint8_t *b = (uint8_t *)vm_malloc(48);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(vm_valid(addr_of(b), 48));
        memset(b, 0, 48);
    }
    vm_free(guard);
}

TEST(VmMem, ManyThreadsKeepBlocksApart) {
    constexpr int threads = 8, rounds = 20000;
    std::vector<std::thread> pool;
    std::vector<int> failures(threads, 0);
    for (int t = 0; t < threads; t++) {
        // t is copied because the loop changes it. Each thread writes only its own element of
        // failures, so no lock is needed.
        pool.emplace_back([t, &failures] {
            std::mt19937 rng(t);
            std::vector<std::pair<uint8_t *, size_t>> live(64, {nullptr, 0});
            for (int i = 0; i < rounds; i++) {
                auto &slot = live[rng() % live.size()];
                if (slot.first) {
                    // Blocks are filled with their thread's number, so a different byte means
                    // another write reached this block.
                    for (size_t k = 0; k < slot.second; k++)
                        if (slot.first[k] != (uint8_t)t) failures[t]++;
                    vm_free(slot.first);
                }
                // About one request in eight draws from 1 to 20000 bytes, the rest from 1 to 512.
                size_t n = 1 + rng() % (rng() % 8 ? 512 : 20000);
                slot = {(uint8_t *)vm_malloc(n), n};
                if (slot.first) memset(slot.first, t, n);
            }
            for (auto &slot : live) vm_free(slot.first);
        });
    }
    // The counts may be read only after every thread has ended.
    for (auto &th : pool) th.join();
    for (int t = 0; t < threads; t++) EXPECT_EQ(failures[t], 0) << t;
}

} // namespace
