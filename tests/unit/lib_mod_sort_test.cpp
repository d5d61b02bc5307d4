// mod_sort natives: key types and their orderings, structures and key
// fields, the forms with a count and pointers, refusals, and the raw
// QUICKSORT.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "lib_test_vm.h"
#include "modules/mod_sort/mod_sort.h"

using namespace libtest;

namespace {

// Checks the sorting natives on arrays laid out in VM memory. Helpers copy values into a VM block,
// pass its address with type descriptors or, for the raw form, with plain byte sizes and offsets,
// and copy the memory back for comparison. A native answers 1 when it accepts the request and 0
// when it refuses, and several tests read the data again after refusals to see that nothing moved.
class LibModSort : public LibTest {};

// Copies the values into a new VM block without gaps and gives its VM address, which is what the
// natives take in place of a host pointer.
template <typename T>
int vm_array(std::vector<T> values) {
    const int addr = vm_block(values.size() * sizeof(T));
    memcpy(at<T>(addr), values.data(), values.size() * sizeof(T));
    return addr;
}

// Returns a copy, so a later sort of the same block does not change what was read.
template <typename T>
std::vector<T> vm_read(int addr, size_t n) {
    return std::vector<T>(at<T>(addr), at<T>(addr) + n);
}

// The call always writes one descriptor; ntypes is passed separately so that a test can claim a
// different number.
int sort(int addr, const TypeDesc &t, int ntypes = 1) {
    int params[] = {addr, vm_types({t}), ntypes};
    return modsort_sort(nullptr, params);
}

int sort_n(int addr, const TypeDesc &t, int n) {
    int params[] = {addr, vm_types({t}), 1, n};
    return modsort_sort_n(nullptr, params);
}

TEST_F(LibModSort, ArraysSortByTheirElementType) {
    const int ints = vm_array<int32_t>({3, -1, 2});
    EXPECT_EQ(sort(ints, array_of(TYPE_INT, 3)), 1);
    EXPECT_EQ(vm_read<int32_t>(ints, 3), (std::vector<int32_t>{-1, 2, 3}));

    // As a signed 32-bit value 3000000000 is -1294967296, so it goes before 1.
    const int dwords = vm_array<uint32_t>({1, 3000000000u});  // ordered as signed
    EXPECT_EQ(sort(dwords, array_of(TYPE_DWORD, 2)), 1);
    EXPECT_EQ(vm_read<uint32_t>(dwords, 2), (std::vector<uint32_t>{3000000000u, 1}));

    const int shorts = vm_array<int16_t>({5, -7, 0});
    EXPECT_EQ(sort(shorts, array_of(TYPE_SHORT, 3)), 1);
    EXPECT_EQ(vm_read<int16_t>(shorts, 3), (std::vector<int16_t>{-7, 0, 5}));

    // Words compare unsigned: read as signed, 60000 would be -5536 and come first.
    const int words = vm_array<uint16_t>({60000, 2});
    EXPECT_EQ(sort(words, array_of(TYPE_WORD, 2)), 1);
    EXPECT_EQ(vm_read<uint16_t>(words, 2), (std::vector<uint16_t>{2, 60000}));

    const int sbytes = vm_array<int8_t>({1, -2});
    EXPECT_EQ(sort(sbytes, array_of(TYPE_SBYTE, 2)), 1);
    EXPECT_EQ(vm_read<int8_t>(sbytes, 2), (std::vector<int8_t>{-2, 1}));

    const int bytes = vm_array<uint8_t>({200, 3, 50});
    EXPECT_EQ(sort(bytes, array_of(TYPE_BYTE, 3)), 1);
    EXPECT_EQ(vm_read<uint8_t>(bytes, 3), (std::vector<uint8_t>{3, 50, 200}));

    const int floats = vm_array<float>({1.7f, 0.5f, 0.2f});  // 0.5 and 0.2 compare equal
    EXPECT_EQ(sort(floats, array_of(TYPE_FLOAT, 3)), 1);
    // Only the last place is checked, since the order of the two equal keys is left open.
    EXPECT_EQ(vm_read<float>(floats, 3)[2], 1.7f);

    const int strings = vm_array<int32_t>({arg("a"), arg("B"), arg("Ab")});
    EXPECT_EQ(sort(strings, array_of(TYPE_STRING, 3)), 1);
    const auto ids = vm_read<int32_t>(strings, 3);
    EXPECT_EQ(text_of(ids[0]) + text_of(ids[1]) + text_of(ids[2]), "AbBa");  // byte order: upper case first
}

TEST_F(LibModSort, RefusalsLeaveTheDataAlone) {
    const int ints = vm_array<int32_t>({3, 1, 2});
    const struct {
        const char *what;
        int addr;
        TypeDesc t;
        int ntypes;
    } cases[] = {
        {"one element", ints, array_of(TYPE_INT, 1), 1},
        {"not an array", ints, type({{TYPE_INT, 0}}), 1},
        {"two descriptors", ints, array_of(TYPE_INT, 3), 2},
        {"pointer keys", ints, array_of(TYPE_POINTER, 3), 1},
        {"data beyond the VM space", (int)vm_top - 8, array_of(TYPE_INT, 3), 1},
        {"more elements than memory", ints, array_of(TYPE_INT, 0x40000000), 1},
        {"invalid element", ints, array_of(7, 3), 1},
    };
    // The data is compared after every case, including the one whose address lies elsewhere. That
    // case needs 12 bytes where 8 remain below vm_top. The count 0x40000000 times 4 bytes is 2^32,
    // which would wrap to 0 in 32-bit arithmetic, so a size check must not be fooled by it.
    for (const auto &c : cases) {
        EXPECT_EQ(sort(c.addr, c.t, c.ntypes), 0) << c.what;
        EXPECT_EQ(vm_read<int32_t>(ints, 3), (std::vector<int32_t>{3, 1, 2})) << c.what;
    }
    // Here the address of the type descriptors is 0 while the data address is good.
    int bad_types[] = {ints, 0, 1};
    EXPECT_EQ(modsort_sort(nullptr, bad_types), 0);
}

// STRUCT {INT a; STRING name; BYTE b;} records of 9 bytes in varspace 0.
struct Records {
    VarSpaces spaces{{{type({{TYPE_INT, 0}}), type({{TYPE_STRING, 0}}), type({{TYPE_BYTE, 0}})}}};
    TypeDesc array = type({{TYPE_ARRAY, 3}, {TYPE_STRUCT, 0}}, 0);
    // Three records of 9 bytes. The member initialisers run before the constructor body, so the
    // block exists when the rows are copied in; there must be no more than three rows.
    int addr = vm_block(27);
    Records(std::vector<std::pair<int, const char *>> rows) {
        for (size_t i = 0; i < rows.size(); i++) {
            // Fields are copied bytewise because the 9-byte stride leaves the ints of later
            // records unaligned: record 1 starts at offset 9.
            memcpy(at<uint8_t>(addr + 9 * (int)i), &rows[i].first, 4);
            const int id = arg(rows[i].second);
            memcpy(at<uint8_t>(addr + 9 * (int)i + 4), &id, 4);
            *at<uint8_t>(addr + 9 * (int)i + 8) = (uint8_t)i;
        }
    }
    // Each b member holds the row's original index, so the string shows where every record went:
    // "120" means that row 1 now comes first.
    std::string order() const {  // the B members, record by record
        std::string s;
        for (int i = 0; i < 3; i++) s += char('0' + *at<uint8_t>(addr + 9 * i + 8));
        return s;
    }
    // The key is named by its address inside the first record, not by a bare offset. A negative n
    // selects the form without a count.
    int ksort(int key_offset, const TypeDesc &key, int n = -1) const {
        int params[] = {addr, vm_types({array}), 1, addr + key_offset, vm_types({key}), 1, n};
        return n < 0 ? modsort_ksort(nullptr, params) : modsort_ksort_n(nullptr, params);
    }
};

TEST_F(LibModSort, StructuresSortByFirstMemberOrByAKeyField) {
    Records r({{30, "b"}, {10, "c"}, {20, "a"}});
    EXPECT_EQ(sort(r.addr, r.array), 1);
    // The first members are 30, 10 and 20, so rows 1, 2 and 0 follow each other.
    EXPECT_EQ(r.order(), "120");
    EXPECT_EQ(r.ksort(4, type({{TYPE_STRING, 0}})), 1);
    // The names of rows 0, 1 and 2 are "b", "c" and "a", which puts row 2 first.
    EXPECT_EQ(r.order(), "201");
    EXPECT_EQ(r.ksort(8, type({{TYPE_BYTE, 0}}), 2), 1);  // first two records only
    // Only the leading pair 2, 0 is put in order; row 1 stays last although its key is smaller
    // than 2.
    EXPECT_EQ(r.order(), "021");

    EXPECT_EQ(r.ksort(9, type({{TYPE_INT, 0}})), 0);    // in the second record
    EXPECT_EQ(r.ksort(-4, type({{TYPE_INT, 0}})), 0);   // before the array
    EXPECT_EQ(r.ksort(6, type({{TYPE_INT, 0}})), 0);    // runs past the record
    EXPECT_EQ(r.ksort(0, type({{TYPE_POINTER, 0}})), 0);
    EXPECT_EQ(r.ksort(0, type({{TYPE_INT, 0}}), 4), 0);  // more than the array holds
    EXPECT_EQ(r.order(), "021");
}

TEST_F(LibModSort, CountedFormsSortExactlyTheElementsAllowed) {
    const int ints = vm_array<int32_t>({5, 4, 3, 2, 1});
    EXPECT_EQ(sort_n(ints, array_of(TYPE_INT, 5), 3), 1);
    // The first three values 5, 4, 3 are reordered, and 2, 1 behind them stay in place although
    // they are smaller.
    EXPECT_EQ(vm_read<int32_t>(ints, 5), (std::vector<int32_t>{3, 4, 5, 2, 1}));
    EXPECT_EQ(sort_n(ints, array_of(TYPE_INT, 5), 6), 0);
    EXPECT_EQ(sort_n(ints, array_of(TYPE_INT, 5), -1), 0);
    // A variable that is not an array counts as holding one element, so a count of 1 is accepted
    // and 2 is refused.
    EXPECT_EQ(sort_n(ints, type({{TYPE_INT, 0}}), 1), 1);  // one element of its own type
    EXPECT_EQ(sort_n(ints, type({{TYPE_INT, 0}}), 2), 0);
    EXPECT_EQ(vm_read<int32_t>(ints, 5), (std::vector<int32_t>{3, 4, 5, 2, 1}));

    // Behind a pointer: the pointed-to memory, bounded by the VM space.
    const int block = vm_array<int32_t>({9, 8, 7, 6});
    // The native gets the address of this cell, not of the block, and has to follow the pointer
    // stored in it.
    const int ptr = vm_array<int32_t>({block});
    const TypeDesc to_int = type({{TYPE_POINTER, 0}, {TYPE_INT, 0}});
    EXPECT_EQ(sort_n(ptr, to_int, 4), 1);
    EXPECT_EQ(vm_read<int32_t>(block, 4), (std::vector<int32_t>{6, 7, 8, 9}));
    *at<int32_t>(ptr) = (int)vm_top - 8;
    // Four ints need 16 bytes, but the pointer now leaves only 8 below vm_top.
    EXPECT_EQ(sort_n(ptr, to_int, 4), 0);
}

TEST_F(LibModSort, InconsistentComparisonsStillGiveAPermutation) {
    // Wrapping subtraction is not transitive over the full INT range.
    std::mt19937 rng(7);
    std::vector<int32_t> values(5000);
    for (auto &v : values) v = (int32_t)rng();
    // INT_MIN minus INT_MAX wraps to 1, so the smallest value looks larger than the largest one.
    values[0] = INT_MIN;
    values[1] = INT_MAX;
    const int addr = vm_array(values);
    EXPECT_EQ(sort(addr, array_of(TYPE_INT, (uint32_t)values.size())), 1);
    auto sorted = vm_read<int32_t>(addr, values.size());
    // Both sides are sorted before the comparison, so this checks only that no value was lost or
    // doubled, not the order the native produced.
    std::sort(sorted.begin(), sorted.end());
    std::sort(values.begin(), values.end());
    EXPECT_EQ(sorted, values);

    // Within a range without wrap-around the order is exact.
    std::vector<int32_t> small(5000);
    // Values lie from -50000 to 49999, so no difference can leave the int range.
    for (auto &v : small) v = (int32_t)(rng() % 100000) - 50000;
    const int small_addr = vm_array(small);
    EXPECT_EQ(sort(small_addr, array_of(TYPE_INT, (uint32_t)small.size())), 1);
    std::sort(small.begin(), small.end());
    EXPECT_EQ(vm_read<int32_t>(small_addr, small.size()), small);
}

// Sizes and the key offset are in bytes, with the offset counted from the start of a record. The
// tests pass kind 1 for float keys and 0 for integer ones.
int quicksort(int addr, int size, int count, int offset, int key_size, int kind) {
    int params[] = {addr, size, count, offset, key_size, kind};
    return modsort_quicksort(nullptr, params);
}

TEST_F(LibModSort, QuicksortOrdersRawRecordsByTheirKeys) {
    // Records of 3 bytes: a tag, then the key byte, then a filler.
    const int bytes = vm_array<uint8_t>({'a', 200, 0, 'b', 3, 0, 'c', 50, 0});
    // The key bytes 200, 3 and 50 decide the order, and each tag must travel with its key because
    // whole records move.
    EXPECT_EQ(quicksort(bytes, 3, 3, 1, 1, 0), 1);
    EXPECT_EQ(vm_read<uint8_t>(bytes, 9), (std::vector<uint8_t>{'b', 3, 0, 'c', 50, 0, 'a', 200, 0}));

    const int ints = vm_array<int32_t>({4, -9, 0, 7, -9});
    EXPECT_EQ(quicksort(ints, 4, 5, 0, 4, 0), 1);
    EXPECT_EQ(vm_read<int32_t>(ints, 5), (std::vector<int32_t>{-9, -9, 0, 4, 7}));

    const int floats = vm_array<float>({2.5f, -1.25f, 0.5f});
    EXPECT_EQ(quicksort(floats, 4, 3, 0, 4, 1), 1);
    EXPECT_EQ(vm_read<float>(floats, 3), (std::vector<float>{-1.25f, 0.5f, 2.5f}));

    // Two-byte keys compare unsigned, so 65535 ends up last instead of acting as -1.
    const int words = vm_array<uint16_t>({65535, 1, 300});
    EXPECT_EQ(quicksort(words, 2, 3, 0, 2, 0), 1);
    EXPECT_EQ(vm_read<uint16_t>(words, 3), (std::vector<uint16_t>{1, 300, 65535}));

    std::mt19937 rng(3);
    std::vector<int32_t> many(20000);
    // 20000 values drawn from only 1000 different ones give long runs of equal keys.
    for (auto &v : many) v = (int32_t)(rng() % 1000);
    const int many_addr = vm_array(many);
    EXPECT_EQ(quicksort(many_addr, 4, (int)many.size(), 0, 4, 0), 1);
    std::sort(many.begin(), many.end());
    EXPECT_EQ(vm_read<int32_t>(many_addr, many.size()), many);
}

TEST_F(LibModSort, QuicksortRefusesRecordsItCannotReach) {
    const int ints = vm_array<int32_t>({2, 1});
    EXPECT_EQ(quicksort(ints, 0, 2, 0, 4, 0), 0);
    EXPECT_EQ(quicksort(ints, 4, -1, 0, 4, 0), 0);
    // A 4-byte key at offset 1 would cover bytes 1 to 4, while the record ends at byte 3.
    EXPECT_EQ(quicksort(ints, 4, 2, 1, 4, 0), 0);              // key past the record
    EXPECT_EQ(quicksort(ints, 4, 2, -1, 1, 0), 0);
    EXPECT_EQ(quicksort((int)vm_top - 4, 4, 2, 0, 4, 0), 0);
    // The total of 2^32 bytes would wrap to 0 in 32 bits, yet the call must still be refused.
    EXPECT_EQ(quicksort(ints, 4, 0x40000000, 0, 4, 0), 0);
    EXPECT_EQ(vm_read<int32_t>(ints, 2), (std::vector<int32_t>{2, 1}));
    // A single record needs no comparison or move, so even address 0 is accepted.
    EXPECT_EQ(quicksort(0, 4, 1, 0, 4, 0), 1);                 // nothing to sort
    EXPECT_EQ(quicksort(ints, 4, 2, 100, 3, 0), 1);            // constant keys
}

}  // namespace
