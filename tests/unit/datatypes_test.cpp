// Type descriptors are walked into sizes, typed copies keep string
// references balanced, the built-in copy functions refuse ranges outside VM
// memory, and SAVE/LOAD use the little-endian, gap-free encoding.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "core/datatypes.h"
#include "core/vm_mem.h"
#include "sysproc_test_support.h"

using namespace sysproc_test;
using orv::type_array;
using orv::type_simple;
using orv::type_struct;
using orv::var_desc;

namespace {

// The structure {INT a; STRING s; BYTE b[3]}, 11 bytes, as raw memory.
struct Sample {
    // A byte array is used because a C++ struct with these members would be padded to 12 bytes.
    // The string id sits at offset 4 and the three bytes start at offset 8; memcpy avoids
    // unaligned access.
    uint8_t bytes[11];
    int32_t a() const { int32_t v; memcpy(&v, bytes, 4); return v; }
    int32_t s() const { int32_t v; memcpy(&v, bytes + 4, 4); return v; }
    void set(int32_t a, int32_t s, uint8_t b0, uint8_t b1, uint8_t b2) {
        memcpy(bytes, &a, 4);
        memcpy(bytes + 4, &s, 4);
        bytes[8] = b0, bytes[9] = b1, bytes[10] = b2;
    }
};

// Builds a descriptor from a bare type code, including codes that name no type. The other chunks
// stay zero.
TypeDesc with_code(uint8_t code) {
    TypeDesc t{};
    t.base[0] = code;
    return t;
}

// Takes the descriptor by value and returns the wrapped copy. The outermost call is the first
// dimension, so arr(arr(INT, 3), 2) is INT[2][3].
TypeDesc arr(TypeDesc t, uint32_t n) {
    EXPECT_TRUE(type_array(t, n));
    return t;
}

class Datatypes : public testing::Test {
protected:
    // Owns the member tables that the entries of spaces point into, so it must not be resized once
    // those pointers are taken.
    std::vector<std::vector<VarDesc>> members;
    std::vector<VarSpace> spaces;
    std::string path;

    void SetUp() override {
        fresh_core();
        members = {
            // 0: {INT a; STRING s; BYTE b[3]}
            {var_desc(type_simple(TYPE_INT), 0, 0), var_desc(type_simple(TYPE_STRING), 0, 4),
             var_desc(arr(type_simple(TYPE_BYTE), 3), 0, 8)},
            // 1: {SHORT h; struct 0 inner[2]; FLOAT f}
            {var_desc(type_simple(TYPE_SHORT), 0, 0), var_desc(arr(type_struct(0), 2), 0, 2),
             var_desc(type_simple(TYPE_FLOAT), 0, 24)},
            // 2: contains itself (only a damaged image can say so)
            {var_desc(type_simple(TYPE_INT), 0, 0), var_desc(type_struct(2), 0, 4)},
        };
        for (auto &m : members) spaces.push_back({(int)m.size(), m.data()});
        // Taken only after the loop, since push_back may move the vector's storage and leave an
        // earlier pointer dangling.
        dcb.varspace = spaces.data();
        dcb.data.varspace_count = (uint32_t)spaces.size();
        // The process id keeps test processes running at the same time from sharing one file.
        path = testing::TempDir() + "datatypes_" + std::to_string(getpid()) + ".sav";
    }
    void TearDown() override {
        remove(path.c_str());
        fresh_core();
    }

    // Reads through stdio rather than the file layer used by with_file, so the encoding is checked
    // on the raw bytes. A file that cannot be opened yields an empty vector.
    std::vector<uint8_t> file_bytes() {
        std::vector<uint8_t> out;
        FILE *f = fopen(path.c_str(), "rb");
        if (!f) return out;
        // Must be an int, because a char could not tell the byte 0xFF from EOF.
        int c;
        while ((c = fgetc(f)) != EOF) out.push_back((uint8_t)c);
        fclose(f);
        return out;
    }
    // Opening with "wb" truncates, so an empty vector still leaves an empty file behind.
    void write_bytes(const std::vector<uint8_t> &b) {
        FILE *f = fopen(path.c_str(), "wb");
        if (!b.empty()) fwrite(b.data(), 1, b.size(), f);
        fclose(f);
    }
    template <class F>
    int with_file(const char *mode, F body) {
        // The handle is closed before the result is returned, so file_bytes() can then read what
        // the body wrote. The -100 for a failed open stays distinct from the -1 that the save and
        // load functions report.
        FileHandle *f = file_open(path.c_str(), mode);
        EXPECT_NE(f, nullptr);
        if (!f) return -100;
        const int r = body(f);
        file_close(f);
        return r;
    }
};

TEST_F(Datatypes, SizesFollowTheDescriptorWalk) {
    TypeDesc eight_arrays{};
    // Fills all chunks with TYPE_ARRAY, leaving no room for an element type, so the walk finds
    // nothing to measure and the size must be 0.
    for (int i = 0; i < MAX_TYPECHUNKS; i++) eight_arrays.base[i] = TYPE_ARRAY, eight_arrays.count[i] = 1;
    // The fixture defines only varspaces 0 to 2, so index 99 refers to nothing.
    TypeDesc far_varspace = type_struct(99);
    const struct { const char *what; TypeDesc t; int size; } cases[] = {
        {"INT", type_simple(TYPE_INT), 4},          {"DWORD", type_simple(TYPE_DWORD), 4},
        {"SHORT", type_simple(TYPE_SHORT), 2},      {"WORD", type_simple(TYPE_WORD), 2},
        {"SIGNED BYTE", type_simple(TYPE_SBYTE), 1}, {"BYTE", type_simple(TYPE_BYTE), 1},
        {"CHAR", type_simple(TYPE_CHAR), 1},        {"FLOAT", type_simple(TYPE_FLOAT), 4},
        {"STRING", type_simple(TYPE_STRING), 4},    {"POINTER", with_code(TYPE_POINTER), 4},
        {"INT[2][3]", arr(arr(type_simple(TYPE_INT), 3), 2), 24},
        {"CHAR[10]", arr(type_simple(TYPE_CHAR), 10), 10},
        {"struct", type_struct(0), 11},
        {"struct[3]", arr(type_struct(0), 3), 33},
        {"nested", type_struct(1), 2 + 22 + 4},
        {"self-containing", type_struct(2), 0},
        {"unknown varspace", far_varspace, 0},
        {"eight arrays", eight_arrays, 0},
        {"code 0", with_code(0), 0},  {"code 7", with_code(7), 0},
        {"code 10", with_code(10), 0}, {"code 15", with_code(15), 0},
        {"code 200", with_code(200), 0},
        {"huge", arr(arr(type_simple(TYPE_INT), 65536), 65536), 0},
    };
    // A size of 0 is the answer for a descriptor that cannot be measured. The nested structure is
    // 2 + 2 * 11 + 4 = 28 bytes without padding, and the "huge" case would need 65536 * 65536 * 4
    // = 2^34 bytes, more than an int can express.
    for (const auto &c : cases) EXPECT_EQ(typedef_size(&c.t), c.size) << c.what;
}

TEST_F(Datatypes, CopyTakesSourceReferencesAndReleasesDestinationStrings) {
    const int src_text = string_new("source"), dst_text = string_new("old");
    // One reference per variable that holds the id: src.s for the first text and dst.s for the
    // second. Without these counts the copy would have nothing to release.
    string_use(src_text);
    string_use(dst_text);
    Sample src, dst;
    src.set(42, src_text, 1, 2, 3);
    dst.set(0, dst_text, 0, 0, 0);
    TypeDesc t = type_struct(0);
    EXPECT_EQ(copytypes(&dst, &src, &t, 1, 1), 11);
    EXPECT_EQ(memcmp(dst.bytes, src.bytes, 11), 0);
    // Two references now, one for src.s and one for dst.s, while the overwritten text has lost its
    // only one.
    EXPECT_EQ(string_refcount(src_text), 2);
    EXPECT_FALSE(string_is_used(dst_text));
    // Copying a variable onto itself keeps its string alive.
    EXPECT_EQ(copytypes(&dst, &dst, &t, 1, 1), 11);
    // The count stays at 2 because dst.s holds the same id before and after the copy.
    EXPECT_EQ(string_refcount(src_text), 2);
    EXPECT_STREQ(string_get(dst.s()), "source");
}

TEST_F(Datatypes, CopyRepeatsConsecutiveDescriptors) {
    // {INT; SHORT} twice = 12 bytes.
    TypeDesc t[2] = {type_simple(TYPE_INT), type_simple(TYPE_SHORT)};
    uint8_t src[12], dst[12] = {};
    // Distinct values make a skipped, repeated or swapped piece visible in the comparison.
    for (int i = 0; i < 12; i++) src[i] = (uint8_t)(i + 1);
    EXPECT_EQ(copytypes(dst, src, t, 2, 2), 12);
    EXPECT_EQ(memcmp(dst, src, 12), 0);
    // Zero descriptors or a negative repeat count copy nothing and report 0 bytes.
    uint8_t untouched[4] = {9, 9, 9, 9};
    EXPECT_EQ(copytypes(untouched, src, t, 0, 1), 0);
    EXPECT_EQ(copytypes(untouched, src, t, 1, -1), 0);
    EXPECT_EQ(untouched[0], 9);
    VarDesc vars[2] = {var_desc(type_simple(TYPE_SHORT), 0, 0), var_desc(type_struct(0), 0, 2)};
    // 13 is 2 bytes of SHORT plus the 11-byte structure. Only the first three bytes are set, so
    // the string id at bytes 6 to 9 is 0.
    uint8_t vsrc[13] = {1, 2, 3}, vdst[13] = {};
    EXPECT_EQ(copyvars(vdst, vsrc, vars, 2), 13);
    EXPECT_EQ(memcmp(vdst, vsrc, 13), 0);
}

TEST_F(Datatypes, CopyOfAnInvalidTypeEndsTheProcessWithStatusOne) {
    // The same code has size 0 in the size table, but copying it ends the process instead of
    // returning an error. EXPECT_EXIT runs the call in a child process and matches the message
    // against its stderr.
    TypeDesc bad = with_code(7);
    uint8_t a[4] = {}, b[4] = {};
    EXPECT_EXIT(copytypes(a, b, &bad, 1, 1), testing::ExitedWithCode(1),
                "ERROR: Runtime error - Could not copy datatype");
}

TEST_F(Datatypes, CopyStructBuiltinChecksEveryRange) {
    // The builtin receives VM addresses in integer parameters, so descriptor, source and
    // destination all have to live in VM memory.
    auto *desc = (TypeDesc *)vm_calloc(1, sizeof(TypeDesc));
    *desc = type_struct(0);
    auto *src = (uint8_t *)vm_calloc(22, 1), *dst = (uint8_t *)vm_calloc(22, 1);
    const int old = string_new("old"), text = string_new("x");
    Sample s;
    s.set(0, old, 0, 0, 0);
    memcpy(dst, s.bytes, 11);
    memcpy(dst + 11, s.bytes, 11);
    s.set(7, text, 4, 5, 6);
    memcpy(src, s.bytes, 11);
    memcpy(src + 11, s.bytes, 11);
    // Two references to each text, matching the two structures in dst that hold old and the two in
    // src that hold text.
    string_use(old), string_use(old), string_use(text), string_use(text);
    // The parameters are destination, source, descriptor address, descriptor count and repeat
    // count. One 11-byte structure repeated twice gives 22.
    int ok[5] = {(int)vm_addr(dst), (int)vm_addr(src), (int)vm_addr(desc), 1, 2};
    EXPECT_EQ(orv_copy_struct(nullptr, ok), 22);
    EXPECT_EQ(memcmp(dst, src, 22), 0);
    // The two new holders in dst raise the count from 2 to 4, and overwriting them takes old from
    // 2 to 0.
    EXPECT_EQ(string_refcount(text), 4);
    EXPECT_FALSE(string_is_used(old));

    // Snapshot of the good result; the refused calls below must leave dst exactly like this.
    const std::vector<uint8_t> copied(dst, dst + 22);
    const int top = (int)vm_top;
    // Each row spoils a single parameter of the accepted call, so a refusal can be traced to one
    // check. The last row would need 11 * 0x7fffffff bytes, about 23.6 billion, which does not fit
    // in 32 bits.
    const int refused[][5] = {
        {0x100, ok[1], ok[2], 1, 2},      // destination below the VM's first address
        {top - 4, ok[1], ok[2], 1, 2},    // destination runs past the committed top
        {ok[0], top - 4, ok[2], 1, 2},    // source likewise
        {ok[0], ok[1], 0, 1, 2},          // no descriptor
        {ok[0], ok[1], ok[2] + 2, 1, 2},  // misaligned descriptor
        {ok[0], ok[1], top - 8, 1, 2},    // descriptor past the top
        {ok[0], ok[1], ok[2], 0, 2},      // no descriptors
        {ok[0], ok[1], ok[2], 1, 0},      // no repetitions
        {ok[0], ok[1], ok[2], 1, 0x7fffffff},  // more than memory can hold
    };
    for (const auto &r : refused) {
        int p[5];
        memcpy(p, r, sizeof p);
        EXPECT_EQ(orv_copy_struct(nullptr, p), 0);
    }
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 22), copied);
    // Still 4, so a refused call takes no references before it gives up.
    EXPECT_EQ(string_refcount(text), 4);
    vm_free(desc), vm_free(src), vm_free(dst);
}

TEST_F(Datatypes, MemcopyMovesOverlappingBytes) {
    auto *buf = (uint8_t *)vm_calloc(16, 1);
    for (int i = 0; i < 8; i++) buf[i] = (uint8_t)(i + 1);
    const int a = (int)vm_addr(buf);
    // The destination starts two bytes into the source. Copying upwards byte by byte would
    // overwrite 3 and 4 before reading them and repeat 1, 2 throughout.
    int overlap[3] = {a + 2, a, 8};
    EXPECT_EQ(orv_internal_memcopy(nullptr, overlap), 1);
    const uint8_t expect[10] = {1, 2, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(memcmp(buf, expect, 10), 0);
    // A length of zero succeeds even with both addresses 0, so these addresses are not rejected
    // when there is nothing to move.
    int none[3] = {0, 0, 0};
    EXPECT_EQ(orv_internal_memcopy(nullptr, none), 1);
    int negative[3] = {a, a + 8, -1};
    EXPECT_EQ(orv_internal_memcopy(nullptr, negative), 0);
    // The source begins 4 bytes below the top but 8 are requested, so the range ends 4 bytes too
    // far.
    int outside[3] = {a, (int)vm_top - 4, 8};
    EXPECT_EQ(orv_internal_memcopy(nullptr, outside), 0);
    EXPECT_EQ(memcmp(buf, expect, 10), 0);
    vm_free(buf);
}

TEST_F(Datatypes, CopyStringArrayReferencesEachCopiedId) {
    auto *src = (int32_t *)vm_calloc(3, 4), *dst = (int32_t *)vm_calloc(3, 4);
    const int old = string_new("old");
    // One reference only, although three entries of dst will hold this id. That makes it easy to
    // see below that overwriting them releases nothing.
    string_use(old);
    for (int i = 0; i < 3; i++) {
        src[i] = string_new(std::to_string(i).c_str());
        string_use(src[i]);
        dst[i] = old;
    }
    // A count of zero is a success that leaves the destination alone.
    int zero[3] = {(int)vm_addr(dst), (int)vm_addr(src), 0};
    EXPECT_EQ(orv_internal_copy_string_array(nullptr, zero), 1);
    EXPECT_EQ(dst[0], old);
    int three[3] = {(int)vm_addr(dst), (int)vm_addr(src), 3};
    EXPECT_EQ(orv_internal_copy_string_array(nullptr, three), 1);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(dst[i], src[i]);
        // One reference for the entry in src and one for its copy in dst.
        EXPECT_EQ(string_refcount(src[i]), 2);
    }
    EXPECT_EQ(string_refcount(old), 1);  // previous ids are not released
    // Three ids take 12 bytes, but only 8 remain below the top.
    int outside[3] = {(int)vm_top - 8, (int)vm_addr(src), 3};
    EXPECT_EQ(orv_internal_copy_string_array(nullptr, outside), 0);
    int negative[3] = {(int)vm_addr(dst), (int)vm_addr(src), -2};
    EXPECT_EQ(orv_internal_copy_string_array(nullptr, negative), 0);
    // The refused calls added no reference for the first source id.
    EXPECT_EQ(string_refcount(src[0]), 2);
    vm_free(src), vm_free(dst);
}

TEST_F(Datatypes, StructureSavesAsItsMembersAndLoadsBack) {
    Sample s;
    const int text = string_new("hi");
    string_use(text);
    // Four different bytes in the integer make the byte order visible in the file.
    s.set(0x01020304, text, 7, 8, 9);
    TypeDesc t = type_struct(0);
    // The result counts bytes in memory, not in the file. The structure is 11 bytes, while the
    // file gets 4 for the integer, 4 + 2 for the length and text of "hi", and 3 for the array, 13
    // in all.
    EXPECT_EQ(with_file("wb0", [&](FileHandle *f) { return savetype(f, s.bytes, &t, 0); }), 11);
    EXPECT_EQ(file_bytes(), (std::vector<uint8_t>{4, 3, 2, 1, 2, 0, 0, 0, 'h', 'i', 7, 8, 9}));

    Sample back;
    back.set(0, 0, 0, 0, 0);
    EXPECT_EQ(with_file("rb0", [&](FileHandle *f) { return loadtype(f, back.bytes, &t, 0); }), 11);
    EXPECT_EQ(back.a(), 0x01020304);
    EXPECT_STREQ(string_get(back.s()), "hi");
    // Loading creates a new string instead of finding the existing id, and the loaded variable
    // holds its single reference.
    EXPECT_NE(back.s(), text);
    EXPECT_EQ(string_refcount(back.s()), 1);
    EXPECT_EQ(memcmp(back.bytes + 8, s.bytes + 8, 3), 0);
}

TEST_F(Datatypes, PlainKindsSaveLittleEndianWithoutGaps) {
    // The -1 checks that a negative value is written as four 0xFF bytes.
    int32_t grid[6] = {1, 2, 3, 4, 5, -1};
    TypeDesc g = arr(arr(type_simple(TYPE_INT), 3), 2);
    EXPECT_EQ(with_file("wb0", [&](FileHandle *f) { return savetype(f, grid, &g, 0); }), 24);
    std::vector<uint8_t> expect;
    for (int32_t v : grid)
        for (int b = 0; b < 4; b++) expect.push_back((uint8_t)((uint32_t)v >> (8 * b)));
    EXPECT_EQ(file_bytes(), expect);

    // SHORT, then a raw string id, then an invalid item that writes nothing.
    uint8_t mixed[6] = {0x34, 0x12, 5, 0, 0, 0};
    TypeDesc items[3] = {type_simple(TYPE_SHORT), type_simple(TYPE_STRING), with_code(12)};
    // With the last argument 1 a string is saved as its 4-byte id, so 5 needs no text behind it.
    // The invalid item adds its -1 to the sum, so the result is 5 although 6 bytes reach the file.
    EXPECT_EQ(with_file("wb0", [&](FileHandle *f) { return savetypes(f, mixed, items, 3, 1); }),
              2 + 4 - 1);
    EXPECT_EQ(file_bytes(), (std::vector<uint8_t>{0x34, 0x12, 5, 0, 0, 0}));
}

TEST_F(Datatypes, EmptyStringRoundTrips) {
    int32_t id = string_new("");
    string_use(id);
    TypeDesc t = type_simple(TYPE_STRING);
    // Only the zero length word is written, which happens to match the 4 bytes the id takes in
    // memory.
    EXPECT_EQ(with_file("wb0", [&](FileHandle *f) { return savetype(f, &id, &t, 0); }), 4);
    EXPECT_EQ(file_bytes(), (std::vector<uint8_t>{0, 0, 0, 0}));
    int32_t back = 0;
    EXPECT_EQ(with_file("rb0", [&](FileHandle *f) { return loadtype(f, &back, &t, 0); }), 4);
    EXPECT_STREQ(string_get(back), "");
}

TEST_F(Datatypes, VariablesRoundTripThroughSavevarsAndLoadvars) {
    // Structure 1 takes 28 bytes, so the two string ids follow at 28 and 32 and the data ends at
    // 36.
    VarDesc vars[2] = {var_desc(type_struct(1), 0, 0), var_desc(arr(type_simple(TYPE_STRING), 2), 0, 28)};
    uint8_t data[36] = {}, back[36] = {};
    int16_t h = -2;
    memcpy(data, &h, 2);
    const int words[4] = {string_new("one"), string_new("two"), string_new("three"), string_new("four")};
    for (int w : words) string_use(w);
    // The inner array starts at 2 with 11 bytes per element and the id 4 bytes in, which gives
    // offsets 6 and 17. The loop at the end reads the same positions back.
    memcpy(data + 2 + 4, &words[0], 4);   // inner[0].s
    memcpy(data + 2 + 15, &words[1], 4);  // inner[1].s
    memcpy(data + 28, &words[2], 4);
    memcpy(data + 32, &words[3], 4);
    // Low byte of inner[0].a, a plain value placed right before a string id.
    data[2] = 77;
    const int saved = with_file("wb0", [&](FileHandle *f) { return savevars(f, data, vars, 2, 0); });
    EXPECT_EQ(saved, 36);
    EXPECT_EQ(with_file("rb0", [&](FileHandle *f) { return loadvars(f, back, vars, 2, 0); }), 36);
    EXPECT_EQ(back[2], 77);
    const int at[4] = {6, 17, 28, 32};
    const char *texts[4] = {"one", "two", "three", "four"};
    for (int i = 0; i < 4; i++) {
        int32_t id;
        memcpy(&id, back + at[i], 4);
        EXPECT_STREQ(string_get(id), texts[i]);
    }
}

TEST_F(Datatypes, FileEndingInsideAStringKeepsTheOldString) {
    TypeDesc t = type_simple(TYPE_STRING);
    const int old = string_new("keep me");
    string_use(old);
    const std::vector<std::vector<uint8_t>> truncated = {
        {},                                  // nothing at all
        {5, 0},                              // half a length word
        {10, 0, 0, 0, 'a', 'b', 'c'},        // text shorter than its length
        {0, 0, 0xff, 0x7f, 'x'},             // a damaged, huge length
        {0xff, 0xff, 0xff, 0xff},            // a length no string can have
    };
    for (const auto &bytes : truncated) {
        write_bytes(bytes);
        // The variable borrows the one reference taken above. A failed load has to leave both the
        // id and the count as they were, or the variable would be left holding a released string.
        int32_t var = old;
        EXPECT_EQ(with_file("rb0", [&](FileHandle *f) { return loadtype(f, &var, &t, 0); }), -1);
        EXPECT_EQ(var, old);
        EXPECT_EQ(string_refcount(old), 1);
    }
    // Plain data reports what it actually read.
    write_bytes({1, 0, 0, 0, 2, 0});
    int32_t three[3] = {};
    TypeDesc a3 = arr(type_simple(TYPE_INT), 3);
    // The file has 6 of the 12 bytes wanted. Unlike a string cut short, that is reported as a
    // partial count, with the first element complete.
    EXPECT_EQ(with_file("rb0", [&](FileHandle *f) { return loadtype(f, three, &a3, 0); }), 6);
    EXPECT_EQ(three[0], 1);
}

TEST_F(Datatypes, InvalidItemsYieldMinusOne) {
    TypeDesc bad = with_code(0), self = type_struct(2);
    uint8_t data[8] = {};
    EXPECT_EQ(with_file("wb0", [&](FileHandle *f) { return savetype(f, data, &bad, 0); }), -1);
    EXPECT_EQ(with_file("wb0", [&](FileHandle *f) { return savetype(f, data, &self, 0); }), -1);
    // Structure 2 begins with a valid INT, yet nothing of it may be written before its second
    // member proves unusable.
    EXPECT_TRUE(file_bytes().empty());
    write_bytes({1, 2, 3, 4});
    EXPECT_EQ(with_file("rb0", [&](FileHandle *f) { return loadtype(f, data, &bad, 0); }), -1);
    // The file did hold four bytes, but an invalid descriptor must not let any of them reach the
    // variable.
    EXPECT_EQ(data[0], 0);
}

}  // namespace
