// The program-image loader on well-formed images: what a load builds.
#include <gtest/gtest.h>

#include "core/dcb.h"
#include "core/string_pool.h"
#include "core/sysproc.h"
#include "core/vm_mem.h"
#include "files/file.h"
#include "tests/unit/dcb_test_support.h"

using namespace dcbtest;

namespace {

// Each load test builds an image model in memory, writes it to a temporary file, loads that file
// and compares the loader's global tables with the model. The fixture's load() does the writing
// and loading, while read_packed() opens embedded files by name through the ordinary file calls.
// The tables, string pool, packed-file list and system-function list are process-wide, so SetUp
// and TearDown both reset them. A test that loads a second image must do its own reset of the
// tables, files and strings in between.
class DcbLoad : public ::testing::Test {
protected:
    TempDir dir;
    std::string path;
    // Set only when load() gets a nonzero base. The handle stays open for the whole test and is
    // closed in TearDown after the loader's state has been reset.
    FileHandle *extra = nullptr;

    void SetUp() override {
        // TempDir leaves its path empty when the folder can't be created. Going on would then put
        // the test files in the root directory.
        ASSERT_FALSE(dir.path.empty());
        dcb_reset();
        xfile_reset();
        sysproc_reset();
        string_init();
    }
    void TearDown() override {
        dcb_reset();
        xfile_reset();
        sysproc_reset();
        string_init();   // releases the loaded image's text block
        file_close(extra);
    }
    // Writes `m` at `base` and loads it (through dcb_load when base is 0).
    int load(const orv::ImageModel &m, uint32_t base = 0) {
        path = dir.file("main.dcb");
        // EXPECT is used here because a fatal ASSERT can only return from a void function. A
        // failed write is reported and the load is still attempted.
        EXPECT_TRUE(orv::image_write_file(m, path, base));
        if (base == 0) return dcb_load(path.c_str());
        extra = file_open(path.c_str(), "rb0");
        EXPECT_TRUE(extra);
        return dcb_load_from(extra, path.c_str(), (int)base);
    }
    // Returns at most 64 bytes of the file. A name that can't be opened gives "(absent)", and a
    // failed read gives an empty string, so the two failures look different in a test report.
    static std::string read_packed(const char *name) {
        FileHandle *f = file_open(name, "rb");
        if (!f) return "(absent)";
        char buf[64];
        int n = file_read(f, buf, sizeof buf);
        file_close(f);
        return std::string(buf, n > 0 ? n : 0);
    }
};

TEST_F(DcbLoad, BuildsEveryTableOfTheImage) {
    orv::ImageModel m = sample_model();
    ASSERT_EQ(load(m), 1);

    EXPECT_EQ(dcb.data.version, DCB_VERSION);
    EXPECT_EQ(procdef_count, 2);
    ASSERT_TRUE(mainproc);
    EXPECT_EQ(mainproc, procdef_get(0));
    EXPECT_STREQ(mainproc->name, "MAIN");
    EXPECT_EQ(mainproc->type, 0);
    EXPECT_EQ(mainproc->flags, (int)PROC_FLAG_WAIT_RETURN);
    EXPECT_EQ(mainproc->params, 1);
    // Sizes are in bytes: the model's four code words take 4 * 4 = 16. The entries checked below
    // come through as the model gives them, 2 and 3.
    EXPECT_EQ(mainproc->code_size, 16);
    ASSERT_TRUE(mainproc->code);
    EXPECT_EQ(mainproc->code[3], 0x44u);
    EXPECT_EQ(mainproc->exit_entry, 2);
    EXPECT_EQ(mainproc->error_entry, 3);
    EXPECT_EQ(mainproc->private_size, 8);
    EXPECT_EQ(mainproc->pridata[0], 9);
    EXPECT_EQ(mainproc->public_size, 4);
    ASSERT_EQ(mainproc->string_count, 1);
    // String tables hold byte offsets into their data block, here the private string NAME at
    // offset 4 and the public one at 0.
    EXPECT_EQ(mainproc->strings[0], 4u);
    ASSERT_EQ(mainproc->pubstring_count, 1);
    EXPECT_EQ(mainproc->pubstrings[0], 0u);
    EXPECT_EQ(mainproc->break_flag, 0);
    EXPECT_EQ(dcb.proc[0].private_vars[1].offset, 4u);
    EXPECT_EQ(dcb.proc[0].public_vars[0].id, (uint32_t)getid("Y"));

    // The extra process slot is zeroed; lookups stay in range.
    EXPECT_EQ(procs[2].name, nullptr);
    EXPECT_EQ(procdef_get(2), nullptr);
    EXPECT_EQ(procdef_get(-1), nullptr);
    EXPECT_EQ(procdef_get_by_name("HELPER"), procdef_get(1));
    // Lookup by name is case-sensitive.
    EXPECT_EQ(procdef_get_by_name("helper"), nullptr);

    // Data blocks: in the VM address space, size + 4 bytes, zero tail.
    ASSERT_TRUE(vm_contains(globaldata));
    ASSERT_TRUE(vm_contains(localdata));
    EXPECT_GE(vm_usable_size(globaldata), 16u + 4);
    EXPECT_EQ(globaldata[8], 3);
    // Index 16 is the first byte past the 16 bytes of globals, so this reads the zero tail.
    EXPECT_EQ(globaldata[16], 0);
    EXPECT_EQ(local_size, 48);
    EXPECT_EQ(localdata[44], 7);
    ASSERT_EQ(local_strings, 1);
    EXPECT_EQ(localstr[0], 44u);
    EXPECT_EQ(localstr[1], 0u);   // the four spare words are zero

    // Identifiers, descriptors, varspaces, imports.
    EXPECT_EQ(getid("MAIN"), 0);
    // Ids follow the order in which the sample model names its identifiers, so MAIN is 0 and
    // POINT, the fifth, is 4.
    EXPECT_EQ(getid("POINT"), 4);
    EXPECT_EQ(getid("NOPE"), -1);
    EXPECT_STREQ(getid_name(getid("SAY")), "SAY");
    EXPECT_STREQ(getid_name(999), "(?)");
    EXPECT_EQ(dcb.glovar[0].type.base[0], TYPE_STRUCT);
    EXPECT_EQ(dcb.glovar[2].type.count[0], 4u);
    EXPECT_EQ(dcb.locvar[1].offset, 44u);
    ASSERT_EQ(dcb.data.varspace_count, 1u);
    EXPECT_EQ(dcb.varspace[0].count, 2);
    EXPECT_EQ(dcb.varspace[0].vars[1].offset, 4u);
    ASSERT_EQ(dcb.data.import_count, 1u);
    // An import is held as a string pool id, not as text, so it has to go through string_get.
    EXPECT_STREQ(string_get((int)dcb.imports[0]), "mod_say");

    // String constants are the pool's first ids.
    EXPECT_STREQ(string_get(0), "hello");
    EXPECT_STREQ(string_get(1), "");
    EXPECT_STREQ(string_get(2), "world");

    // No debug information.
    EXPECT_EQ(dcb.data.source_file_count, 0u);
    EXPECT_EQ(dcb.sourcefiles, nullptr);
}

TEST_F(DcbLoad, RejectsOtherVersionsAndMagicsSilently) {
    // Each case spoils either the version or one magic byte and leaves the other valid, so a
    // refusal can be pinned to that one field.
    struct Case {
        uint32_t version;
        int magic_byte;   // index of a magic byte to spoil, -1 for none
    } cases[] = {{0x0700, -1}, {0x0801, -1}, {0x0008, -1}, {0x0000, -1}, {DCB_VERSION, 0},
                 {DCB_VERSION, 5}, {DCB_VERSION, 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " byte " << c.magic_byte);
        orv::ImageModel m = sample_model();
        m.version = c.version;
        // The image is built in memory instead of through load(), so that a byte can be changed
        // before it reaches the disk.
        std::vector<uint8_t> bytes = orv::image_write(m);
        // Flipping one bit guarantees a value different from the right one, whatever the byte was.
        if (c.magic_byte >= 0) bytes[c.magic_byte] ^= 0x40;
        path = dir.file("main.dcb");
        ASSERT_TRUE(write_bytes(path, bytes));
        LogCapture log;
        EXPECT_EQ(dcb_load(path.c_str()), 0);
        EXPECT_TRUE(log.lines.empty());
        // A refused image must leave nothing behind: no process table and no registered embedded
        // files.
        EXPECT_EQ(procs, nullptr);
        EXPECT_EQ(x_files_count, 0);
    }
    EXPECT_EQ(dcb_load(dir.file("absent.dcb").c_str()), 0);
}

TEST_F(DcbLoad, WithoutIdentifiersEveryNameIsUnknownAndThereIsNoMain) {
    orv::ImageModel m = sample_model();
    // The processes keep their ids but no name matches them any more. The load still succeeds, and
    // since the main process is found by name there is none.
    m.identifiers.clear();
    ASSERT_EQ(load(m), 1);
    EXPECT_STREQ(procs[0].name, "(?)");
    EXPECT_STREQ(procs[1].name, "(?)");
    EXPECT_EQ(mainproc, nullptr);
    EXPECT_EQ(getid("MAIN"), -1);
    EXPECT_STREQ(getid_name(0), "(?)");
}

TEST_F(DcbLoad, ProcessWithoutCodeKeepsHandlerEntriesZero) {
    ASSERT_EQ(load(sample_model()), 1);
    ProcDef *helper = procdef_get(1);
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->code, nullptr);
    EXPECT_EQ(helper->code_size, 0);
    // The model gives this process entries 5 and 6. They are dropped because it has no code for
    // them to point into.
    EXPECT_EQ(helper->exit_entry, 0);
    EXPECT_EQ(helper->error_entry, 0);
    EXPECT_EQ(helper->pridata, nullptr);
    EXPECT_EQ(helper->pubdata, nullptr);
    EXPECT_EQ(helper->strings, nullptr);
}

TEST_F(DcbLoad, FirstMainInTheTableIsTheMainProcess) {
    orv::ImageModel m = sample_model();
    m.processes[1].id = m.ident("MAIN");   // both named MAIN
    ASSERT_EQ(load(m), 1);
    EXPECT_EQ(mainproc, procdef_get(0));
    EXPECT_STREQ(procs[1].name, "MAIN");

    // The second load starts from empty state, otherwise the first image's tables, strings and
    // embedded files would still be there.
    dcb_reset();
    string_init();
    xfile_reset();
    // After the swap the process without code is in slot 0. Its null code shows that position in
    // the table decides, not the content.
    std::swap(m.processes[0], m.processes[1]);
    ASSERT_EQ(load(m), 1);
    EXPECT_EQ(mainproc, procdef_get(0));
    EXPECT_EQ(mainproc->code, nullptr);   // the former helper, now first
}

TEST_F(DcbLoad, SourceLinesAreStrippedAndNumberedByPhysicalLine) {
    std::string src = dir.file("game.prg");
    ASSERT_TRUE(write_bytes(src, bytes_of("program x;\n   \n\t begin  \r\n\n  end")));
    orv::ImageModel m = sample_model(src);
    m.sources.push_back(dir.file("missing.prg"));
    LogCapture log;
    ASSERT_EQ(load(m), 1);

    ASSERT_EQ(dcb.data.source_file_count, 2u);
    ASSERT_STREQ(dcb.sourcefiles[0], src.c_str());
    ASSERT_EQ(dcb.sourcecount[0], 5);
    const char *expected[] = {"program x;", "", "begin", "", "end"};
    for (int i = 0; i < 5; i++) EXPECT_STREQ(dcb.sourcelines[0][i], expected[i]) << i;

    // A source that can't be found keeps its slot with a null name and no lines, so file indices
    // still match the image. It costs a warning, not the load.
    EXPECT_EQ(dcb.sourcefiles[1], nullptr);
    EXPECT_EQ(dcb.sourcecount[1], 0);
    EXPECT_EQ(dcb.sourcelines[1], nullptr);
    EXPECT_TRUE(log.contains("WARNING: Runtime warning - file not found (" +
                             dir.file("missing.prg") + ")"));
    EXPECT_EQ(log.count(SDL_LOG_PRIORITY_ERROR), 0);
}

TEST_F(DcbLoad, SourceFileEndingInNewlineHasNoExtraLine) {
    std::string src = dir.file("a.prg");
    ASSERT_TRUE(write_bytes(src, bytes_of("one\ntwo\n")));
    ASSERT_EQ(load(sample_model(src)), 1);
    // The final newline ends line two and does not open an empty third one.
    ASSERT_EQ(dcb.sourcecount[0], 2);
    EXPECT_STREQ(dcb.sourcelines[0][1], "two");
}

TEST_F(DcbLoad, EmbeddedFilesAreFoundByTheirSlashForm) {
    ASSERT_EQ(load(sample_model()), 1);
    ASSERT_EQ(x_files_count, 2);
    EXPECT_EQ(read_packed("gfx/hero.png"), "PNG!");
    // The model stores this name with a backslash, and both spellings must reach the same file.
    EXPECT_EQ(read_packed("gfx\\hero.png"), "PNG!");
    EXPECT_EQ(read_packed("data/level.txt"), "level-1\n");
}

TEST_F(DcbLoad, ImageAtABaseOffsetReadsEverySectionFromThere) {
    // The base is not a multiple of 4 (1003 = 4 * 250 + 3), so nothing may depend on sections
    // being aligned in the file.
    const uint32_t base = 1003;
    ASSERT_EQ(load(sample_model(), base), 1);
    EXPECT_STREQ(string_get(2), "world");
    EXPECT_EQ(mainproc->code[0], 0x11u);
    EXPECT_EQ(globaldata[4], 2);
    EXPECT_EQ(localdata[44], 7);
    EXPECT_STREQ(procs[1].name, "HELPER");
    // The string tables' offsets are absolute afterwards; the others stay relative.
    std::vector<uint8_t> plain = orv::image_write(sample_model());
    ImageHeader h;
    memcpy(&h, plain.data(), sizeof h);
    EXPECT_EQ(dcb.data.off_text, base + h.off_text);
    EXPECT_EQ(dcb.data.off_string_offsets, base + h.off_string_offsets);
    EXPECT_EQ(dcb.data.off_procs, h.off_procs);
    EXPECT_EQ(read_packed("gfx/hero.png"), "PNG!");
    EXPECT_EQ(read_packed("data/level.txt"), "level-1\n");
}

TEST_F(DcbLoad, SystemFunctionReferencesCarryTheirSignatures) {
    int say_s = 0;
    auto say = [](Instance *, int *) { return 0; };
    // The functions are registered before the load because the load is what assigns them the
    // image's call codes. They share one name and differ only in parameter types.
    sysproc_add("SAY", "S", TYPE_INT, say);
    sysproc_add("SAY", "SI", TYPE_UNDEFINED, say);
    sysproc_add("SAY", "I", TYPE_INT, say);   // not referenced by the image
    ASSERT_EQ(load(sample_model()), 1);

    ASSERT_EQ(dcb.data.sysproc_count, 2u);
    ASSERT_TRUE(sysproc_code_ref);
    EXPECT_EQ(sysproc_code_ref[0].id, (uint32_t)getid("SAY"));
    EXPECT_EQ(sysproc_code_ref[0].params, 1u);
    EXPECT_STREQ(sysproc_code_ref[0].paramtypes, "S");
    EXPECT_STREQ(sysproc_code_ref[1].paramtypes, "SI");
    EXPECT_EQ(sysproc_code_ref[1].code, 8u);

    // The registered functions took the image's call codes.
    for (int i = 0; i < sysproc_used(); i++) {
        const SysProc &p = sysprocs[i];
        if (!p.name || strcmp(p.name, "SAY") != 0) continue;
        // The signature selects the code: "S" takes 7, "SI" takes 8, and the unreferenced "I"
        // stays at -1.
        int expected = !strcmp(p.paramtypes, "S") ? 7 : !strcmp(p.paramtypes, "SI") ? 8 : -1;
        EXPECT_EQ(p.code, expected) << p.paramtypes;
        say_s += expected == 7;
    }
    // Without this count the loop would also pass if no SAY entry were found at all.
    EXPECT_EQ(say_s, 1);
}

TEST_F(DcbLoad, ResetLetsAnotherImageLoad) {
    ASSERT_EQ(load(sample_model()), 1);
    dcb_reset();
    EXPECT_EQ(procs, nullptr);
    EXPECT_EQ(mainproc, nullptr);
    EXPECT_EQ(globaldata, nullptr);
    EXPECT_EQ(procdef_get(0), nullptr);
    EXPECT_EQ(getid("MAIN"), -1);

    xfile_reset();
    string_init();
    orv::ImageModel m;
    // The only identifier has id 77, so an id can't be treated as an index into the identifier
    // table.
    m.identifiers.push_back({"MAIN", 77});
    orv::ImageProcess p;
    p.id = 77;
    p.code = {1};
    m.processes.push_back(p);
    ASSERT_EQ(load(m), 1);
    ASSERT_TRUE(mainproc);
    EXPECT_EQ(procdef_count, 1);
    EXPECT_EQ(getid("MAIN"), 77);
    EXPECT_EQ(local_size, 0);
    EXPECT_TRUE(vm_contains(localdata));   // 4 spare bytes even when empty
}

TEST_F(DcbLoad, ReadAndArrangeVarspaceReadsOnlyWhatTheFileHolds) {
    std::vector<VarDesc> vars = {orv::var_desc(orv::type_simple(TYPE_INT), 3, 8),
                                 orv::var_desc(orv::type_struct(2), 4, 12)};
    // Five filler bytes precede the two descriptors, which shows that reading starts at the
    // current file position.
    std::vector<uint8_t> bytes(5 + vars.size() * sizeof(VarDesc), 0xEE);
    memcpy(&bytes[5], vars.data(), vars.size() * sizeof(VarDesc));
    path = dir.file("vars.bin");
    ASSERT_TRUE(write_bytes(path, bytes));
    FileHandle *f = file_open(path.c_str(), "rb0");
    ASSERT_TRUE(f);
    ASSERT_EQ(file_seek(f, 5, 0) < 0, false);
    VarDesc *got = read_and_arrange_varspace(f, 2);
    ASSERT_TRUE(got);
    EXPECT_EQ(got[0].offset, 8u);
    EXPECT_EQ(got[1].type.varspace, 2u);
    // The returned array belongs to the caller, who releases it with free.
    free(got);
    file_seek(f, 5, 0);
    // Asking for three descriptors when two are present gives null, not a partial array.
    EXPECT_EQ(read_and_arrange_varspace(f, 3), nullptr);
    EXPECT_EQ(read_and_arrange_varspace(f, 0), nullptr);
    // This count times the descriptor size does not fit in 32 bits, so it must be refused and not
    // wrap to a small allocation.
    EXPECT_EQ(read_and_arrange_varspace(f, 0x7FFFFFFF), nullptr);
    file_close(f);
}

}  // namespace
