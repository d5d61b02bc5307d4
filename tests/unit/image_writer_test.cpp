// The image writer lays out every section where the header and the process
// records say, with the sizes and counts the format defines.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/image/image_writer.h"

using namespace orv;

namespace {

// Joins four bytes, lowest first. The top byte is cast before its shift because a byte of 0x80 or
// more shifted by 24 would not fit the int it is promoted to. It works at unaligned places such as
// off_files + 5, but checks no bounds: at + 3 must lie inside the vector.
uint32_t u32_at(const std::vector<uint8_t> &b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// Copies the bytes out instead of casting the pointer, so the image needs no alignment; at least
// sizeof(ImageHeader) bytes must follow base.
ImageHeader header_of(const std::vector<uint8_t> &b, size_t base = 0) {
    ImageHeader h;
    memcpy(&h, b.data() + base, sizeof h);
    return h;
}

// Stops at the first NUL, so it suits only terminated or zero-padded names. The letters of a
// system-function record have no NUL and are compared as a byte instead.
std::string cstr_at(const std::vector<uint8_t> &b, size_t at) {
    return std::string((const char *)b.data() + at);
}

// A model touching every section.
ImageModel sample_model() {
    ImageModel m;
    // The order of these calls fixes the numbers the tests expect: MAIN becomes identifier 0 and X
    // becomes 1.
    uint32_t main_id = m.ident("MAIN");
    uint32_t x_id = m.ident("X");
    // Pushed directly to give it a code of its own: 77 is stored where the index 2 would otherwise
    // stand.
    m.identifiers.push_back({"SAY", 77});
    m.constant("");
    m.constant("hello");
    // Three little-endian words, 1, 2 and 0, which make the 12 bytes of global_size.
    m.globals.bytes = {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    m.globals.vars.push_back(var_desc(type_simple(TYPE_INT), x_id, 0));
    m.locals.bytes.assign(48, 0);
    // The string sits in the last four of the 48 bytes. Its offset is given twice, in the
    // descriptor and in the list of string offsets, and the two must agree.
    m.locals.vars.push_back(var_desc(type_simple(TYPE_STRING), x_id, 44));
    m.locals.strings.push_back(44);
    m.varspaces.push_back({var_desc(type_simple(TYPE_SHORT), x_id, 0)});
    m.imports = {"mod_say"};
    m.sources = {"prog.oasm"};
    // Only the letters are given; the record's parameter count of 1 comes from the length of "S".
    m.sysprocs.push_back({77, TYPE_UNDEFINED, "S", 0});
    m.files.push_back({"data/a.txt", 1, {'a', 'b', 'c'}});
    ImageProcess p;
    p.id = main_id;
    p.flags = PROC_FLAG_WAIT_RETURN;
    p.params = 1;
    p.privates.bytes = {9, 0, 0, 0, 0, 0, 0, 0};
    p.privates.vars.push_back(var_desc(type_simple(TYPE_INT), x_id, 0));
    p.privates.vars.push_back(var_desc(type_simple(TYPE_STRING), x_id, 4));
    p.privates.strings.push_back(4);
    // Each element is written as a 4-byte word, so five of them give a code_size of 20, and 0x8A
    // at index 2 lands at byte 8.
    p.code = {0x84, 1, 0x8A, 0, 0x00};
    p.exit_entry = 4;
    m.processes.push_back(p);
    return m;
}

} // namespace

TEST(ImageWriter, HeaderCountsAndSectionContents) {
    ImageModel m = sample_model();
    std::vector<uint8_t> b = image_write(m);
    ImageHeader h = header_of(b);
    const uint8_t magic[8] = {0x64, 0x63, 0x62, 0x0D, 0x0A, 0x1F, 0x00, 0x00};
    EXPECT_EQ(0, memcmp(h.magic, magic, 8));
    EXPECT_EQ(0x0800u, h.version);
    EXPECT_EQ(1u, h.process_count);
    EXPECT_EQ(1u, h.file_count);
    EXPECT_EQ(3u, h.identifier_count);
    EXPECT_EQ(3u, h.string_count); // "", "hello" and the import name
    EXPECT_EQ(1u, h.local_string_count);
    EXPECT_EQ(1u, h.local_var_count);
    EXPECT_EQ(1u, h.global_var_count);
    EXPECT_EQ(1u, h.varspace_count);
    EXPECT_EQ(12u, h.global_size);
    EXPECT_EQ(48u, h.local_data_size);
    // Each string counts with its NUL: "" takes 1 byte, "hello" 6 and "mod_say" 8, 15 in all.
    EXPECT_EQ(1u + 6 + 8, h.text_size);
    EXPECT_EQ(1u, h.import_count);
    EXPECT_EQ(1u, h.source_file_count);
    EXPECT_EQ(1u, h.sysproc_count);

    // Identifiers: 60-byte name + code; code = index unless set.
    EXPECT_EQ("MAIN", cstr_at(b, h.off_identifiers));
    // A record is 60 + 4 = 64 bytes, so the code of record n lies at 64 * n + 60: 60, 124 and 188
    // for the three identifiers.
    EXPECT_EQ(0u, u32_at(b, h.off_identifiers + 60));
    EXPECT_EQ("X", cstr_at(b, h.off_identifiers + 64));
    EXPECT_EQ(1u, u32_at(b, h.off_identifiers + 124));
    EXPECT_EQ(77u, u32_at(b, h.off_identifiers + 188));

    // Strings: offsets relative to the text block; the import name was appended.
    EXPECT_EQ("hello", cstr_at(b, h.off_text + u32_at(b, h.off_string_offsets + 4)));
    // An import is stored as a string index, not as a text offset. Reading the name takes two
    // steps: index 2 selects the entry at byte 8 of the offset table, and that entry is added to
    // off_text.
    uint32_t import_id = u32_at(b, h.off_imports);
    EXPECT_EQ(2u, import_id);
    EXPECT_EQ("mod_say", cstr_at(b, h.off_text + u32_at(b, h.off_string_offsets + 4 * import_id)));

    EXPECT_EQ(2u, u32_at(b, h.off_globaldata + 4));
    EXPECT_EQ(1u, b[h.off_global_vars]);              // TYPE_INT
    EXPECT_EQ(1u, u32_at(b, h.off_global_vars + 44)); // id of X
    EXPECT_EQ(44u, u32_at(b, h.off_local_vars + 48)); // offset
    // The table holds the offset inside the local data, not a place in the image.
    EXPECT_EQ(44u, u32_at(b, h.off_local_strings));

    // Varspace record: count, offset of its members.
    EXPECT_EQ(1u, u32_at(b, h.off_varspaces));
    // The member offset counts from the image start, so it indexes the buffer directly, unlike the
    // string offsets, which need off_text added.
    EXPECT_EQ((uint32_t)TYPE_SHORT, b[u32_at(b, h.off_varspaces + 4)]);

    // Source file record: length with NUL, then the name.
    EXPECT_EQ(10u, u32_at(b, h.off_sources));
    EXPECT_EQ("prog.oasm", cstr_at(b, h.off_sources + 4));

    // System-function reference: id, type, params, code, letters (no NUL).
    EXPECT_EQ(77u, u32_at(b, h.off_sysprocs));
    EXPECT_EQ(1u, u32_at(b, h.off_sysprocs + 8));
    EXPECT_EQ('S', b[h.off_sysprocs + 16]);

    // Embedded file: 13-byte packed head, then the name; data at its offset.
    EXPECT_EQ(11u, u32_at(b, h.off_files));
    EXPECT_EQ(1u, b[h.off_files + 4]);
    // The one-byte field at +4 leaves the size at +5 and the data offset at +9 unaligned; 4 + 1 +
    // 4 + 4 gives the 13 bytes before the name.
    EXPECT_EQ(3u, u32_at(b, h.off_files + 5));
    uint32_t data = u32_at(b, h.off_files + 9);
    EXPECT_EQ("data/a.txt", cstr_at(b, h.off_files + 13));
    EXPECT_EQ(0, memcmp(b.data() + data, "abc", 3));
    EXPECT_LE(data + 3, b.size());
}

TEST(ImageWriter, ProcessRecordPointsAtItsBlocks) {
    std::vector<uint8_t> b = image_write(sample_model());
    ImageHeader h = header_of(b);
    ProcRecord r;
    memcpy(&r, b.data() + h.off_procs, sizeof r);
    EXPECT_EQ(0u, r.id);
    EXPECT_EQ(PROC_FLAG_WAIT_RETURN, r.flags);
    EXPECT_EQ(1u, r.params);
    EXPECT_EQ(2u, r.private_var_count);
    EXPECT_EQ(1u, r.private_string_count);
    EXPECT_EQ(0u, r.public_var_count);
    EXPECT_EQ(8u, r.private_size);
    EXPECT_EQ(0u, r.public_size);
    EXPECT_EQ(20u, r.code_size);
    EXPECT_EQ(9u, b[r.off_private_data]);
    // Skips the first 56-byte descriptor and reads the offset field, at +48, of the second: the
    // string private at byte 4.
    EXPECT_EQ(4u, u32_at(b, r.off_private_vars + 56 + 48));
    EXPECT_EQ(4u, u32_at(b, r.off_private_strings));
    EXPECT_EQ(0x8Au, u32_at(b, r.off_code + 8));
    EXPECT_EQ(4u, r.exit_entry);
    EXPECT_EQ(0u, r.error_entry);
    // The sample has blocks of uneven length, such as the 15 text bytes, so this alignment does
    // not simply follow from the section sizes.
    for (uint32_t off : {r.off_private_data, r.off_private_vars, r.off_code, h.off_files})
        EXPECT_EQ(0u, off % 4);
}

TEST(ImageWriter, BaseOffsetAndVersionAndDeterminism) {
    ImageModel m = sample_model();
    std::vector<uint8_t> plain = image_write(m);
    // A second write of the same model must give equal bytes, so the import name added to the
    // strings may not pile up from one call to the next.
    EXPECT_EQ(plain, image_write(m));

    std::vector<uint8_t> shifted = image_write(m, 100);
    // Must stop the test on a mismatch: the comparison below reads plain.size() bytes after the
    // filler and would run past a shorter vector.
    ASSERT_EQ(plain.size() + 100, shifted.size());
    // Offsets stay relative to the image start: the bytes after the filler are
    // the plain image.
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), shifted.begin() + 100));
    EXPECT_EQ(0x64, shifted[100]);

    m.version = 0x0700;
    EXPECT_EQ(0x0700u, header_of(image_write(m)).version);
}

TEST(ImageWriter, EmptyModelIsAHeaderOnlyImage) {
    std::vector<uint8_t> b = image_write(ImageModel{});
    ImageHeader h = header_of(b);
    EXPECT_EQ(sizeof(ImageHeader), b.size());
    EXPECT_EQ(0u, h.process_count + h.string_count + h.identifier_count + h.text_size);
}

TEST(ImageWriter, TypeHelpersBuildDescriptors) {
    // Each type_array call puts its level in front of the existing ones, so the innermost
    // dimension is added first: 3, then 2.
    TypeDesc t = type_simple(TYPE_SHORT);
    ASSERT_TRUE(type_array(t, 3));
    ASSERT_TRUE(type_array(t, 2)); // SHORT m[1][2] -> ARRAY 2, ARRAY 3, SHORT
    EXPECT_EQ(TYPE_ARRAY, t.base[0]);
    EXPECT_EQ(2u, t.count[0]);
    EXPECT_EQ(3u, t.count[1]);
    EXPECT_EQ(TYPE_SHORT, t.base[2]);
    std::vector<std::vector<VarDesc>> vs = {{var_desc(t, 0, 0), var_desc(type_simple(TYPE_BYTE), 0, 12)}};
    // 2 * 3 elements of 2 bytes make 12. The struct adds the one BYTE without padding and gives
    // 13, and a struct number beyond the list gives 0.
    EXPECT_EQ(12u, type_size(t, vs));
    EXPECT_EQ(13u, type_size(type_struct(0), vs));
    EXPECT_EQ(0u, type_size(type_struct(5), vs));
    TypeDesc p = type_struct(0);
    ASSERT_TRUE(type_pointer(p));
    // A pointer takes 4 bytes whatever it points at, here a struct of 13.
    EXPECT_EQ(4u, type_size(p, vs));
    TypeDesc full = type_simple(TYPE_INT);
    // The INT already fills one chunk, so MAX_TYPECHUNKS - 1 array levels use up the rest and the
    // next one must be refused.
    for (int i = 0; i < MAX_TYPECHUNKS - 1; i++) ASSERT_TRUE(type_array(full, 1));
    EXPECT_FALSE(type_array(full, 1));
}
