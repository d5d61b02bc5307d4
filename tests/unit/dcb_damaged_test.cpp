// The program-image loader on damaged images: each is rejected with one error
// line naming the file and the fault, and nothing of it is left behind.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "core/dcb.h"
#include "core/string_pool.h"
#include "core/sysproc.h"
#include "files/file.h"
#include "tests/unit/dcb_test_support.h"

using namespace dcbtest;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes in the host's byte order and does nothing if the four bytes would not fit. The 64-bit
// position keeps sums of a header offset and a 32-bit field from wrapping before the bounds check.
void put32(Bytes &b, uint64_t pos, uint32_t v) {
    if (pos + 4 <= b.size()) memcpy(&b[pos], &v, 4);
}

// Needs at least sizeof(ImageHeader) bytes in the vector, since the length is not checked here.
ImageHeader header_of(const Bytes &b) {
    ImageHeader h;
    memcpy(&h, b.data(), sizeof h);
    return h;
}

// Position of a field of process record `i`.
uint64_t proc_field(const ImageHeader &h, int i, size_t field) {
    // The index is widened before the multiplication so that the whole sum is computed in 64 bits.
    return h.off_procs + (uint64_t)i * sizeof(ProcRecord) + field;
}

// Field positions come from the real structures, so the damage follows a field if the layout
// moves.
#define PROC(field) offsetof(ProcRecord, field)
#define HDR(field) offsetof(ImageHeader, field)

class DcbDamaged : public ::testing::Test {
protected:
    TempDir dir;
    std::string path;

    // The loader fills process-wide state, so it is reset before each test. Otherwise the checks
    // for nothing left behind could trip over an earlier test's image.
    void SetUp() override {
        ASSERT_FALSE(dir.path.empty());
        path = dir.file("main.dcb");
        dcb_reset();
        xfile_reset();
        sysproc_reset();
        string_init();
    }
    void TearDown() override {
        dcb_reset();
        xfile_reset();
        string_init();   // releases the loaded image's text block
    }

    // The sample image with a (missing) source file, so every section is there.
    static Bytes sample() { return orv::image_write(sample_model("/nonexistent/src.prg")); }

    // Loads `bytes`; expects rejection with exactly one error line that
    // contains `fault` (when given), and nothing built.
    void expect_rejected(const Bytes &bytes, const std::string &fault) {
        ASSERT_TRUE(write_bytes(path, bytes));
        // Created after the file is written, so it captures only what the load itself reports.
        LogCapture log;
        EXPECT_EQ(dcb_load(path.c_str()), 0);
        // Has to be an ASSERT, because the lines below index the first entry. A fatal failure only
        // leaves this helper, so a caller that wants to stop must check for it.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].priority, SDL_LOG_PRIORITY_ERROR);
        const std::string &line = log.lines[0].text;
        // rfind with position 0 tests for a prefix: the line must start with the path, not merely
        // contain it.
        EXPECT_EQ(line.rfind(path + ": damaged program image: ", 0), 0u) << line;
        if (!fault.empty()) {
            EXPECT_NE(line.find(fault), std::string::npos) << line;
        }
        // Everything below must be back in its empty state. The looping tests rely on that, since
        // they load one damaged image after another without a reset in between.
        EXPECT_EQ(procs, nullptr);
        EXPECT_EQ(globaldata, nullptr);
        EXPECT_EQ(sysproc_code_ref, nullptr);
        EXPECT_EQ(dcb.data.process_count, 0u);
        EXPECT_EQ(x_files_count, 0);
        EXPECT_EQ(string_static_boundary(), 0);
    }
};

TEST_F(DcbDamaged, SampleImageItselfLoads) {
    // Baseline for the other tests: if the undamaged sample were refused, their rejections would
    // prove nothing about the damage.
    ASSERT_TRUE(write_bytes(path, sample()));
    EXPECT_EQ(dcb_load(path.c_str()), 1);
}

TEST_F(DcbDamaged, EveryTruncationIsRejected) {
    const Bytes full = sample();
    // Tries every length from 12 up to one byte short of the full image, so even the last byte
    // must be missed. Below the header size the message is known exactly; beyond it the first
    // check to fail depends on the cut, so only the rejection and the message prefix are tested.
    for (size_t len = 12; len < full.size(); len++) {
        SCOPED_TRACE(testing::Message() << "truncated to " << len << " of " << full.size());
        expect_rejected(Bytes(full.begin(), full.begin() + (long)len),
                        len < sizeof(ImageHeader) ? "truncated header: needs " + std::to_string(sizeof(ImageHeader)) +
                                                        " bytes at offset 0, the file has " + std::to_string(len)
                                                  : "");
        // Stops at the first fatal failure instead of repeating it for the remaining lengths.
        if (HasFatalFailure()) return;
    }
}

TEST_F(DcbDamaged, EverySectionOffsetPointingOutsideIsRejected) {
    const Bytes full = sample();
    // Steps through the header four bytes at a time, which relies on the fields from off_procs to
    // off_sysprocs being adjacent 32-bit offsets. A field of another kind placed between them
    // would be overwritten here as well.
    for (size_t field = HDR(off_procs); field <= HDR(off_sysprocs); field += 4) {
        // The file size is the first position past the end. The other two sit near the unsigned
        // and signed limits, where 32-bit sums could wrap: 0xFFFFFFF0 + 16 becomes 0.
        for (uint32_t off : {(uint32_t)full.size(), 0xFFFFFFF0u, 0x7FFFFFFFu}) {
            SCOPED_TRACE(testing::Message() << "header field " << field << " = " << off);
            Bytes b = full;
            put32(b, field, off);
            expect_rejected(b, "lies outside the file");
        }
    }
}

TEST_F(DcbDamaged, HugeCountsAreRejectedWithoutAllocatingThem) {
    const Bytes full = sample();
    for (size_t field = HDR(process_count); field <= HDR(sysproc_count); field += 4) {
        // These two are byte sizes rather than record counts, and they are tested below with their
        // own messages.
        if (field == HDR(global_size) || field == HDR(local_data_size)) continue;
        for (uint32_t count : {0x7FFFFFFFu, 0xFFFFFFFFu, 2000000000u}) {
            SCOPED_TRACE(testing::Message() << "header field " << field << " = " << count);
            Bytes b = full;
            put32(b, field, count);
            // No particular text is expected, because the check that fails first differs from one
            // count to another.
            expect_rejected(b, "");
        }
    }
    Bytes b = full;
    put32(b, HDR(global_size), 0xFFFFFF00u);
    expect_rejected(b, "global data is too large");
    b = full;
    // 0x10000000 is the 268435456 quoted in the expected message.
    put32(b, HDR(local_data_size), 0x10000000u);
    expect_rejected(b, "local data lies outside the file (268435456 bytes at offset ");
}

// One damage, the fault it must be reported as.
struct Damage {
    // Serves both as the trace label and as the text that the error line must contain.
    const char *what;
    std::function<void(Bytes &, const ImageHeader &)> apply;
};

TEST_F(DcbDamaged, InconsistentContentsAreRejected) {
    // Each entry damages one thing and names the message it must cause. Record strides are written
    // as plain numbers, 56 bytes for a variable, 64 for an identifier and 17 for a system
    // function, so they must be updated if the format changes. Several values miss by very little:
    // local_data_size - 3 leaves three bytes for a four-byte string id.
    const Damage cases[] = {
        {"process table lies outside the file",
         [](Bytes &b, const ImageHeader &) { put32(b, HDR(process_count), 2000000000u); }},
        {"process 0 code lies outside the file",
         [](Bytes &b, const ImageHeader &h) { put32(b, proc_field(h, 0, PROC(off_code)), 0xFFFFFFF0u); }},
        {"process 0 private data lies outside the file",
         [](Bytes &b, const ImageHeader &h) { put32(b, proc_field(h, 0, PROC(private_size)), 0x3FFFFFF0u); }},
        {"process 0 data is too large",
         [](Bytes &b, const ImageHeader &h) { put32(b, proc_field(h, 0, PROC(public_size)), 0xFFFFFFF0u); }},
        {"process 1 public variable table lies outside the file",
         [](Bytes &b, const ImageHeader &h) { put32(b, proc_field(h, 1, PROC(public_var_count)), 0x40000000u); }},
        {"process 0 code size 6 is not a multiple of 4",
         [](Bytes &b, const ImageHeader &h) { put32(b, proc_field(h, 0, PROC(code_size)), 6); }},
        {"process 0 handler entry lies outside its code",
         [](Bytes &b, const ImageHeader &h) { put32(b, proc_field(h, 0, PROC(exit_entry)), 4); }},
        {"process 0 handler entry lies outside its code",
         [](Bytes &b, const ImageHeader &h) { put32(b, proc_field(h, 0, PROC(error_entry)), 0xFFFFFFFFu); }},
        {"process 0 has 3 parameters but 8 bytes of private data",
         [](Bytes &b, const ImageHeader &h) { put32(b, proc_field(h, 0, PROC(params)), 3); }},
        {"process 0 private string 0 lies outside the private data",
         [](Bytes &b, const ImageHeader &h) {
             // The string table's position is stored inside the process record, so a copy of the
             // record is read first.
             ProcRecord r;
             memcpy(&r, &b[h.off_procs], sizeof r);
             // The private data has 8 bytes, so a 4-byte id at offset 5 would end at 9.
             put32(b, r.off_private_strings, 5);
         }},
        {"process 0 public variable 0 lies outside the public data",
         [](Bytes &b, const ImageHeader &h) {
             ProcRecord r;
             memcpy(&r, &b[h.off_procs], sizeof r);
             put32(b, r.off_public_vars + offsetof(VarDesc, offset), 2);
         }},
        {"string 0 lies outside the string text",
         [](Bytes &b, const ImageHeader &h) { put32(b, h.off_string_offsets, h.text_size); }},
        {"string 1 lies outside the string text",
         [](Bytes &b, const ImageHeader &h) { put32(b, h.off_string_offsets + 4, 0xFFFFFFFFu); }},
        {"is not terminated inside the string text",
         [](Bytes &b, const ImageHeader &h) { b[h.off_text + h.text_size - 1] = 'x'; }},
        {"is not terminated inside the string text",
         [](Bytes &b, const ImageHeader &h) { put32(b, HDR(text_size), h.text_size - 1); }},
        {"identifier 2 is not terminated within 60 bytes",
         [](Bytes &b, const ImageHeader &h) { memset(&b[h.off_identifiers + 2 * 64], 'A', 60); }},
        {"import 0 names no string constant",
         [](Bytes &b, const ImageHeader &h) { put32(b, h.off_imports, h.string_count); }},
        {"local string 0 lies outside the local data",
         [](Bytes &b, const ImageHeader &h) { put32(b, h.off_local_strings, h.local_data_size - 3); }},
        {"global variable 1 lies outside the global data",
         [](Bytes &b, const ImageHeader &h) { put32(b, h.off_global_vars + 56 + offsetof(VarDesc, offset), 14); }},
        {"global variable 2 lies outside the global data",   // BYTE[0xFFFFFFFF]
         [](Bytes &b, const ImageHeader &h) { put32(b, h.off_global_vars + 2 * 56 + 8, 0xFFFFFFFFu); }},
        {"global variable 0 names varspace 5, which does not exist",
         [](Bytes &b, const ImageHeader &h) { put32(b, h.off_global_vars + offsetof(TypeDesc, varspace), 5); }},
        {"varspace 0 contains itself",
         [](Bytes &b, const ImageHeader &h) {
             // The second word of a varspace record is the file position of its member table,
             // which can index the image directly.
             uint32_t members;
             memcpy(&members, &b[h.off_varspaces + 4], 4);
             b[members] = TYPE_STRUCT;   // member 0 becomes STRUCT of varspace 0
             // Pointing member 0 back at varspace 0 closes the cycle; the type code alone would
             // not decide which structure is meant.
             put32(b, members + offsetof(TypeDesc, varspace), 0);
         }},
        {"varspace 0 member table lies outside the file",
         [](Bytes &b, const ImageHeader &h) { put32(b, h.off_varspaces, 0x10000000u); }},
        {"embedded file 0 data lies outside the file",
         [](Bytes &b, const ImageHeader &h) { put32(b, h.off_files + 9, (uint32_t)b.size() - 2); }},
        {"embedded file 1 data lies outside the file",
         [](Bytes &b, const ImageHeader &h) {
             // An embedded file record is 13 fixed bytes followed by a name of len0 bytes, so the
             // next record starts 13 + len0 further on. Its size field lies 5 bytes in and its
             // data offset 9 bytes in.
             uint32_t len0;
             memcpy(&len0, &b[h.off_files], 4);
             put32(b, h.off_files + 13 + len0 + 5, 0x7FFFFFFFu);   // file 1 size
         }},
        {"embedded file 0 data lies outside the file",   // empty, but placed far away
         [](Bytes &b, const ImageHeader &h) {
             // A size of zero does not excuse the offset: the position must lie within the file
             // even when there is nothing to read.
             put32(b, h.off_files + 5, 0);
             put32(b, h.off_files + 9, 0x7FFFFFFEu);
         }},
        {"embedded file 0 record lies outside the file",
         [](Bytes &b, const ImageHeader &h) { put32(b, h.off_files, 0x7FFFFFFFu); }},
        {"embedded file 0 name is not terminated",
         [](Bytes &b, const ImageHeader &h) {
             uint32_t len0;
             memcpy(&len0, &b[h.off_files], 4);
             // Overwrites the last byte of the name, where its terminating zero belongs.
             b[h.off_files + 13 + len0 - 1] = 'x';
         }},
        {"source file 0 name is not terminated",
         [](Bytes &b, const ImageHeader &h) { put32(b, h.off_sources, 0); }},
        {"source file 0 record lies outside the file",
         [](Bytes &b, const ImageHeader &h) { put32(b, h.off_sources, 0xFFFFFFF0u); }},
        {"system function 0 has 2147483647 parameters",
         [](Bytes &b, const ImageHeader &h) { put32(b, h.off_sysprocs + 8, 0x7FFFFFFFu); }},
        {"system function 1 has call code 4294967295",
         [](Bytes &b, const ImageHeader &h) { put32(b, h.off_sysprocs + 17 + 12, 0xFFFFFFFFu); }},
        {"bytes at offset 0, the file has 100",
         [](Bytes &b, const ImageHeader &) { b.resize(100); }},
    };
    const Bytes full = sample();
    // Read from the undamaged image, so positions stay right even after an entry has changed the
    // header in its own copy.
    const ImageHeader h = header_of(full);
    for (const Damage &d : cases) {
        SCOPED_TRACE(d.what);
        // A new copy for each case keeps the damages from adding up.
        Bytes b = full;
        d.apply(b, h);
        expect_rejected(b, d.what);
    }
}

TEST_F(DcbDamaged, SectionsSharingBytesCannotMultiplyTheAllocation) {
    // Sixty-four processes whose private data all claim the same 4 KiB.
    orv::ImageModel m;
    // Gives the image one real 4096-byte block for the processes to point at.
    m.globals.bytes.assign(4096, 1);
    for (int i = 0; i < 64; i++) m.processes.push_back({});
    Bytes b = orv::image_write(m);
    ImageHeader h = header_of(b);
    for (int i = 0; i < 64; i++) {
        // Taken alone, each process now describes a range that lies inside the file. Together they
        // claim 64 * 4096 = 262144 bytes backed by a single 4096-byte block, so only a check on
        // the total can refuse the image.
        put32(b, proc_field(h, i, PROC(private_size)), 4096);
        put32(b, proc_field(h, i, PROC(off_private_data)), h.off_globaldata);
    }
    expect_rejected(b, "its sections claim more data than the file holds");
}

TEST_F(DcbDamaged, StructuresNestedTooDeeplyAreRejected) {
    orv::ImageModel m;
    uint32_t id = m.ident("M");
    // Structure i contains structure i + 1 and the last one holds an INT, so the chain has exactly
    // as many structures as the limit allows.
    const int depth = DCB_MAX_STRUCT_DEPTH;   // a chain of that many structures
    for (int i = 0; i < depth; i++)
        m.varspaces.push_back({orv::var_desc(
            i < depth - 1 ? orv::type_struct(i + 1) : orv::type_simple(TYPE_INT), id, 0)});
    Bytes ok = orv::image_write(m);
    ASSERT_TRUE(write_bytes(path, ok));
    EXPECT_EQ(dcb_load(path.c_str()), 1);   // exactly the limit
    // The successful load left its data in place, and expect_rejected() demands an empty state, so
    // it has to be released first.
    dcb_reset();
    string_init();

    // The index is the current size, which is the slot filled by the next push_back. The former
    // last structure now contains one more, taking the chain one past the limit.
    m.varspaces.back() = {orv::var_desc(orv::type_struct((uint32_t)m.varspaces.size()), id, 0)};
    m.varspaces.push_back({orv::var_desc(orv::type_simple(TYPE_INT), id, 0)});
    expect_rejected(orv::image_write(m), "nested more than");
}

TEST_F(DcbDamaged, PointersToTheEnclosingStructureAreFine) {
    orv::ImageModel m;
    uint32_t id = m.ident("NEXT");
    TypeDesc next = orv::type_struct(0);
    // Changes the descriptor in place from structure 0 to a pointer to structure 0. A pointer
    // takes 4 bytes whatever it refers to, so the structure has a finite size, unlike one that
    // contains itself.
    orv::type_pointer(next);
    m.varspaces.push_back({orv::var_desc(next, id, 0)});
    // Exactly the 4 bytes that one such structure needs as a global variable.
    m.globals.bytes.assign(4, 0);
    m.globals.vars = {orv::var_desc(orv::type_struct(0), id, 0)};
    ASSERT_TRUE(write_bytes(path, orv::image_write(m)));
    EXPECT_EQ(dcb_load(path.c_str()), 1);
}

TEST_F(DcbDamaged, NegativeOffsetAndOffsetPastTheEnd) {
    ASSERT_TRUE(write_bytes(path, sample()));
    FileHandle *f = file_open(path.c_str(), "rb0");
    ASSERT_TRUE(f);
    {
        LogCapture log;
        // A negative offset is refused with one error line.
        EXPECT_EQ(dcb_load_from(f, path.c_str(), -4), 0);
        EXPECT_EQ(log.count(SDL_LOG_PRIORITY_ERROR), 1);
    }
    {
        LogCapture log;
        // An offset of 1048576 is refused as well, but without logging anything, so a caller has
        // only the return value to go by.
        EXPECT_EQ(dcb_load_from(f, path.c_str(), 1 << 20), 0);
        EXPECT_TRUE(log.lines.empty());
    }
    EXPECT_EQ(dcb_load_from(nullptr, path.c_str(), 0), 0);
    // The handle still belongs to the caller after the failed loads, so it is closed here.
    file_close(f);
}

}  // namespace
