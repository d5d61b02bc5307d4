// mod_mem natives: blocks in the VM address space, fills and copies, the
// refusal of bad addresses and lengths, and the memory queries.
#include <gtest/gtest.h>

#include <cstring>

#include "core/vm_mem.h"
#include "modules/mod_mem/mod_mem.h"

namespace {

// Runs a native without a calling instance. The array has three slots whatever the native needs,
// and omitted arguments are 0.
int call(SysFunc f, int a = 0, int b = 0, int c = 0) {
    int p[3] = {a, b, c};
    return f(nullptr, p);
}

// Turns a VM address, which natives exchange as an int, into a host pointer the test can read and
// write directly.
uint8_t *at(int addr) { return vm_ptr((uint32_t)addr); }

TEST(LibMem, BlocksLiveInTheVmSpaceAndKeepTheirContents) {
    int block = call(modmem_calloc, 16, 4);
    ASSERT_NE(block, 0);
    ASSERT_TRUE(vm_valid((uint32_t)block, 64));
    for (int i = 0; i < 64; i++) ASSERT_EQ(at(block)[i], 0);
    // Seven bytes include the terminating zero, which the string comparison after the realloc
    // relies on.
    memcpy(at(block), "orvane", 7);

    // From here on only the returned address is used, since a realloc may move the block.
    int grown = call(modmem_realloc, block, 100000);
    ASSERT_NE(grown, 0);
    ASSERT_TRUE(vm_valid((uint32_t)grown, 100000));
    EXPECT_STREQ((const char *)at(grown), "orvane");

    int other = call(modmem_alloc, 10);
    ASSERT_NE(other, 0);
    EXPECT_EQ(call(modmem_free, other), 1);
    EXPECT_EQ(call(modmem_free, grown), 1);
    EXPECT_EQ(call(modmem_free, 0), 1);
    // With address 0 there is no old block, so realloc acts as a plain allocation.
    EXPECT_EQ(call(modmem_realloc, 0, 8) != 0, true);
}

TEST(LibMem, UnknownAddressesAndBadSizesAreRefused) {
    int block = call(modmem_alloc, 64);
    ASSERT_NE(block, 0);
    EXPECT_EQ(call(modmem_free, block + 16), 0);        // inside a block
    EXPECT_EQ(call(modmem_realloc, block + 16, 8), 0);
    EXPECT_EQ(call(modmem_free, 12345), 0);             // below the VM space
    EXPECT_EQ(call(modmem_alloc, -1), 0);
    EXPECT_EQ(call(modmem_calloc, -1, 4), 0);
    // The product is 2^32, which would wrap to 0 in 32 bits and look like an empty request.
    EXPECT_EQ(call(modmem_calloc, 65536, 65536), 0);    // 4 GiB
    // A refused realloc leaves the block allocated, which the successful free that follows
    // confirms.
    EXPECT_EQ(call(modmem_realloc, block, -5), 0);
    EXPECT_EQ(call(modmem_free, block), 1);
    EXPECT_EQ(call(modmem_free, block), 0);             // already freed
    EXPECT_EQ(call(modmem_realloc, block, 8), 0);

    int again = call(modmem_alloc, 64);
    ASSERT_NE(again, 0);
    // The answer 0 is the same as for a refusal; the failing free on the next line shows that the
    // block is really gone.
    EXPECT_EQ(call(modmem_realloc, again, 0), 0);       // size 0 frees
    EXPECT_EQ(call(modmem_free, again), 0);
}

TEST(LibMem, FillsWriteExactlyTheirRange) {
    // The block starts zeroed, so the zero bytes checked around each fill reveal a write outside
    // its range.
    int block = call(modmem_calloc, 1, 32);
    ASSERT_NE(block, 0);
    uint8_t *p = at(block);

    EXPECT_EQ(call(modmem_memset, block, 0x1AB, 3), 1);  // the byte's low 8 bits
    EXPECT_EQ(memcmp(p, "\xAB\xAB\xAB\0", 4), 0);

    // The count is in 16-bit words and only the low half, 0x5678, is stored, low byte first. Two
    // words cover bytes 5 to 8; bytes 4 and 9 must stay 0.
    EXPECT_EQ(call(modmem_memsetw, block + 5, 0x12345678, 2), 1);  // unaligned
    EXPECT_EQ(memcmp(p + 4, "\0\x78\x56\x78\x56\0", 6), 0);

    // Here the count is in 32-bit ints, so two of them cover bytes 13 to 20.
    EXPECT_EQ(call(modmem_memseti, block + 13, -2, 2), 1);
    EXPECT_EQ(memcmp(p + 12, "\0\xFE\xFF\xFF\xFF\xFE\xFF\xFF\xFF\0", 10), 0);
    call(modmem_free, block);
}

TEST(LibMem, CopiesCompareAndAllowOverlap) {
    int block = call(modmem_calloc, 1, 16);
    ASSERT_NE(block, 0);
    uint8_t *p = at(block);
    memcpy(p, "abcdefgh", 8);
    // The destination overlaps the source from above; a simple forward byte loop would reread its
    // own output and leave "abababab".
    EXPECT_EQ(call(modmem_memmove, block + 2, block, 6), 1);
    EXPECT_EQ(memcmp(p, "ababcdef", 8), 0);
    EXPECT_EQ(call(modmem_memcopy, block, block + 1, 4), 1);  // overlapping copy is safe too
    EXPECT_EQ(memcmp(p, "babccdef", 8), 0);

    // "babc" meets "babd": the first three bytes match and the fourth is smaller, so the result
    // turns negative.
    memcpy(p + 8, "babd", 4);
    EXPECT_EQ(call(modmem_memcmp, block, block + 8, 3), 0);
    EXPECT_LT(call(modmem_memcmp, block, block + 8, 4), 0);
    call(modmem_free, block);
}

// Every range is checked before a byte is touched: null, addresses below
// the VM space, ranges past committed memory, negative counts, and counts
// whose byte length does not fit 32 bits.
TEST(LibMem, BadRangesAnswerTheFailureValue) {
    int block = call(modmem_calloc, 1, 16);
    ASSERT_NE(block, 0);
    int end = (int)vm_top;
    struct Range {
        int addr, n;
    } bad[] = {{0, 4}, {100, 4}, {end - 2, 4}, {end, 1}, {block, -1}, {-16, 8}};
    for (Range r : bad) {
        EXPECT_EQ(call(modmem_memset, r.addr, 1, r.n), 0) << r.addr << "," << r.n;
        EXPECT_EQ(call(modmem_memcopy, r.addr, block, r.n), 0);
        EXPECT_EQ(call(modmem_memmove, block, r.addr, r.n), 0);
        // Comparison fails with -1 because 0 already means equal.
        EXPECT_EQ(call(modmem_memcmp, block, r.addr, r.n), -1);
    }
    // 4 × 0x40000001 is 0x100000004, which cut to 32 bits is 4 and would seem to fit the block.
    EXPECT_EQ(call(modmem_memseti, block, 1, 0x40000001), 0);  // 4 × n wraps in 32 bits
    EXPECT_EQ(call(modmem_memsetw, block, 1, 0x7FFFFFFF), 0);
    EXPECT_EQ(call(modmem_memset, block, 7, 0), 1);
    // The block is still all zero, so neither the refused calls nor the zero-length fill wrote to
    // it.
    for (int i = 0; i < 16; i++) ASSERT_EQ(at(block)[i], 0);
    call(modmem_free, block);
}

TEST(LibMem, MemoryQueryAnswers) {
    const uint64_t GiB16 = 16ull << 30;
    struct Case {
        const char *release;
        // The answer is count × unit for releases from 2.3.17 on, -1 for 2.3.16, and the bare
        // count for older, missing or unreadable releases; it is capped at the largest int.
        uint64_t count;
        uint32_t unit;
        int out;
    } cases[] = {
        {"6.1.0-18-amd64", GiB16 / 4096, 4096, 2147483647},  // saturates
        {"5.10.0", 1000, 4096, 4096000},
        {"2.3.17", 10, 2, 20},
        {"2.4", 10, 2, 20},
        {"2.3.16", 10, 2, -1},
        {"2.2.20", 10, 2, 10},
        {"1", 10, 2, 10},
        {nullptr, 10, 2, 10},
        {"junk", 10, 2, 10},
        {nullptr, GiB16, 1, 2147483647},
        {"6.1", 5, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(modmem_memory_answer(c.count, c.unit, c.release), c.out) << (c.release ? c.release : "(none)");

    int total = call(modmem_memory_total), avail = call(modmem_memory_free);
    EXPECT_GT(total, 0);
    EXPECT_GT(avail, 0);
    EXPECT_LE(avail, total);
}

}  // namespace
