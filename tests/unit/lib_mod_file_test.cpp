// mod_file natives: typed SAVE/LOAD and FREAD/FWRITE, raw transfers, handles,
// lines, whole-file text, gzip modes, failed writes and path splitting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/file.h"
#include "lib_test_vm.h"
#include "modules/mod_file/mod_file.h"

using namespace libtest;

namespace {

// Calls the file natives as the VM would, with an array of int parameters, and compares what they
// return with the bytes found on disk. The fixture's fopen, fputs and call1 pack those parameters,
// and inside the tests they hide the C functions of the same names. Data passes through VM memory,
// addressed by offsets from vm_block(), while read_file() and write_file() go around the module to
// check or prepare a file independently. Modes are plain numbers: 0 reads, 2 writes, 3 and 4 read
// and write gzip.
class LibModFile : public LibTest {
protected:
    void SetUp() override {
        LibTest::SetUp();
        char tmpl[] = "/tmp/lib_mod_file_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const char *name) const { return dir_ + "/" + name; }
    std::string read_file(const std::string &p) const {
        // Binary mode keeps "\r\n" and zero bytes as they are. A file that cannot be opened reads
        // as an empty string.
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void write_file(const std::string &p, const std::string &bytes) const {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    int fopen(const std::string &p, int mode) {
        // Order matters, since the native sees nothing but ints: the name's string id first, then
        // the mode.
        int params[] = {arg(p.c_str()), mode};
        return modfile_fopen(nullptr, params);
    }
    int call1(SysFunc f, int a) {
        int params[] = {a};
        return f(nullptr, params);
    }
    int fputs(int h, const char *text) {
        // The handle comes first here, unlike in the C function.
        int params[] = {h, arg(text)};
        return modfile_fputs(nullptr, params);
    }
    // SAVE/LOAD of (addr, types) under `name`.
    int save_load(SysFunc f, const std::string &name, int addr, int types, int n) {
        int params[] = {arg(name.c_str()), addr, types, n};
        return f(nullptr, params);
    }

    std::string dir_;
};

// {INT a; STRING s; BYTE b[3]} in varspace 0.
struct Record {
    // In VM memory the record takes 11 bytes: the int at 0, the string id at 4 and the three bytes
    // at 8.
    VarSpaces spaces{{{type({{TYPE_INT, 0}}), type({{TYPE_STRING, 0}}), array_of(TYPE_BYTE, 3)}}};
    // Names varspace 0, so it has to stay below spaces: members are initialised in the order of
    // their declaration.
    int types = vm_types({type({{TYPE_STRUCT, 0}}, 0)});
};

TEST_F(LibModFile, SaveWritesTheEncodingAndLoadRestoresIt) {
    Record rec;
    const int var = vm_block(11);
    *at<int32_t>(var) = 0x01020304;
    *at<int32_t>(var + 4) = arg("hey");
    memcpy(at<uint8_t>(var + 8), "xyz", 3);

    // The result counts the 11 bytes of the variable in VM memory, not the 14 bytes that reach the
    // file.
    EXPECT_EQ(save_load(modfile_save, path("save.dat"), var, rec.types, 1), 11);
    // The int is stored low byte first, then the string as a 4-byte length of 3 and its text, then
    // the three bytes: 4 + 4 + 3 + 3 = 14. The explicit length is needed because the literal
    // contains zero bytes.
    EXPECT_EQ(read_file(path("save.dat")), std::string("\x04\x03\x02\x01\x03\0\0\0heyxyz", 14));

    const int copy = vm_block(11);
    EXPECT_EQ(save_load(modfile_load, path("save.dat"), copy, rec.types, 1), 11);
    EXPECT_EQ(*at<int32_t>(copy), 0x01020304);
    // Compares text and not ids, since an id means something only inside the running VM.
    EXPECT_EQ(text_of(*at<int32_t>(copy + 4)), "hey");
    EXPECT_EQ(memcmp(at<uint8_t>(copy + 8), "xyz", 3), 0);

    EXPECT_EQ(save_load(modfile_load, path("missing.dat"), copy, rec.types, 1), 0);
}

TEST_F(LibModFile, SaveAndLoadRefuseBadVariablesWithoutTouchingTheFile) {
    const int ints = vm_types({array_of(TYPE_INT, 4)});
    const int invalid = vm_types({type({{7, 0}})});
    // 0x20000000 ints of 4 bytes are 2147483648 bytes, one more than a signed 32-bit int can hold,
    // so a size computed in int would overflow.
    const int huge = vm_types({array_of(TYPE_INT, 0x20000000)});
    const int var = vm_block(16);
    write_file(path("keep.dat"), "old save");
    // One argument is bad in each case. For "data beyond the VM space" the 16-byte variable starts
    // 8 bytes below vm_top, so its start is valid and its end is not.
    struct Case {
        const char *what;
        int addr, types, n;
    } cases[] = {
        {"descriptor address 0", var, 0, 1},
        {"descriptor beyond the VM space", var, (int)vm_top, 1},
        {"negative descriptor count", var, ints, -1},
        {"invalid base type", var, invalid, 1},
        {"data beyond the VM space", (int)vm_top - 8, ints, 1},
        {"data larger than memory", var, huge, 1},
        {"data address 0", 0, ints, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(save_load(modfile_save, path("keep.dat"), c.addr, c.types, c.n), 0) << c.what;
        // Opening a file for writing empties it, so SAVE has to check its arguments before it
        // opens anything, or a refused call would destroy the earlier save.
        EXPECT_EQ(read_file(path("keep.dat")), "old save") << c.what;
        EXPECT_EQ(save_load(modfile_load, path("keep.dat"), c.addr, c.types, c.n), 0) << c.what;
    }
}

TEST_F(LibModFile, WritesThatDoNotReachTheFileAreReported) {
    const int ints = vm_types({array_of(TYPE_INT, 4)});
    const int var = vm_block(16);
    // On Linux /dev/full can be opened, but writes to it fail as on a full disk. The 16 bytes fit
    // into a buffer, so SAVE must take the result of flushing or closing into account before it
    // reports success.
    EXPECT_EQ(save_load(modfile_save, "/dev/full", var, ints, 1), 0);

    // Small writes sit in a buffer: the flush or the close reports them.
    const int flushed = fopen("/dev/full", 2), closed = fopen("/dev/full", 2);
    ASSERT_NE(flushed, 0);
    ASSERT_NE(closed, 0);
    // Raw transfers take address, size and handle in that order, while the typed ones start with
    // the handle.
    int raw[] = {var, 16, flushed}, raw2[] = {var, 16, closed};
    // The results of both writes are left unchecked, because at this point the bytes may merely
    // have been buffered.
    modfile_fwrite_raw(nullptr, raw);
    modfile_fwrite_raw(nullptr, raw2);
    EXPECT_EQ(call1(modfile_fflush, flushed), -1);
    EXPECT_EQ(call1(modfile_fclose, flushed), 0);  // the failure stays with the handle
    EXPECT_EQ(call1(modfile_fclose, closed), 0);

    const int lines = fopen("/dev/full", 2);
    // With its line end each line is 12 bytes, 24000 in all, so an error can come up in the middle
    // of the writing. The close must still report it.
    for (int i = 0; i < 2000; i++) fputs(lines, "0123456789");
    EXPECT_EQ(call1(modfile_fclose, lines), 0);
}

TEST_F(LibModFile, BadHandlesAnswerTheFailureValue) {
    // Opened and closed to get a number that was once valid. Nothing is opened before the loop
    // ends, so it cannot be handed out again meanwhile.
    const int closed = fopen(path("c.txt"), 2);
    ASSERT_GT(closed, 0);
    EXPECT_EQ(call1(modfile_fclose, closed), 1);
    const int var = vm_block(4);
    const int ints = vm_types({type({{TYPE_INT, 0}})});
    // Zero, a negative number, a closed handle and one that was never given out must all be
    // answered alike.
    for (int h : {0, -1, closed, 12345}) {
        int typed[] = {h, var, ints, 1};
        int raw[] = {var, 4, h};
        int seek[] = {h, 0, 0};
        EXPECT_EQ(modfile_fread(nullptr, typed), 0) << h;
        EXPECT_EQ(modfile_fwrite(nullptr, typed), 0) << h;
        EXPECT_EQ(modfile_fread_raw(nullptr, raw), 0) << h;
        EXPECT_EQ(modfile_fwrite_raw(nullptr, raw), 0) << h;
        EXPECT_EQ(modfile_fseek(nullptr, seek), -1) << h;
        EXPECT_EQ(call1(modfile_ftell, h), -1) << h;
        EXPECT_EQ(call1(modfile_fflush, h), -1) << h;
        EXPECT_EQ(call1(modfile_flength, h), 0) << h;
        EXPECT_EQ(call1(modfile_feof, h), 1) << h;  // read loops end
        EXPECT_EQ(take(call1(modfile_fgets, h)), "") << h;
        EXPECT_EQ(fputs(h, "x"), 0) << h;
        EXPECT_EQ(call1(modfile_fclose, h), 0) << h;
        // Its result is not looked at; the call just has to return.
        call1(modfile_frewind, h);
    }
    // Modes outside 0 to 4 are refused even though the file exists by now.
    EXPECT_EQ(fopen(path("c.txt"), 5), 0);
    EXPECT_EQ(fopen(path("c.txt"), -1), 0);
    EXPECT_EQ(fopen(path("missing.txt"), 0), 0);
}

TEST_F(LibModFile, HandlesAreSmallIntegersAndReused) {
    write_file(path("a.txt"), "a");
    const int h1 = fopen(path("a.txt"), 0), h2 = fopen(path("a.txt"), 0);
    EXPECT_GT(h1, 0);
    EXPECT_GT(h2, h1);
    EXPECT_LT(h2, 1000);
    EXPECT_EQ(call1(modfile_fclose, h1), 1);
    // h2 is still open, so the number freed by h1 is the lowest one available and comes back.
    EXPECT_EQ(fopen(path("a.txt"), 0), h1);
    call1(modfile_fclose, h1);
    call1(modfile_fclose, h2);
}

TEST_F(LibModFile, PutsEndsLinesAndGetsStripsThem) {
    const int w = fopen(path("lines.txt"), 2);
    // The result is the length of the text without the added line end: "A" gives 1 although 3
    // bytes are written. Text that already ends in "\n" gets nothing added, and an empty text
    // writes a bare line end and gives 0, the same value as a failure.
    EXPECT_EQ(fputs(w, "A"), 1);
    EXPECT_EQ(fputs(w, "x\n"), 2);
    EXPECT_EQ(fputs(w, ""), 0);
    call1(modfile_fclose, w);
    EXPECT_EQ(read_file(path("lines.txt")), "A\r\nx\n\r\n");

    const std::string long_line(3000, 'q');
    // Covers both line endings, a line of 3000 characters that must come back in one piece, and a
    // last line with no ending at all.
    write_file(path("in.txt"), "AB\nAB\r\n" + long_line + "\nAB");
    const int r = fopen(path("in.txt"), 0);
    EXPECT_EQ(take(call1(modfile_fgets, r)), "AB");
    EXPECT_EQ(take(call1(modfile_fgets, r)), "AB");
    EXPECT_EQ(take(call1(modfile_fgets, r)), long_line);
    EXPECT_EQ(take(call1(modfile_fgets, r)), "AB");
    EXPECT_EQ(take(call1(modfile_fgets, r)), "");
    EXPECT_EQ(call1(modfile_feof, r), 1);
    call1(modfile_fclose, r);
}

TEST_F(LibModFile, RawAndTypedTransfersThroughHandles) {
    Record rec;
    const int var = vm_block(11);
    *at<int32_t>(var) = 7;
    *at<int32_t>(var + 4) = arg("text");
    const int w = fopen(path("t.dat"), 2);
    int typed[] = {w, var, rec.types, 1};
    EXPECT_EQ(modfile_fwrite(nullptr, typed), 11);
    int raw[] = {var, 4, w};
    EXPECT_EQ(modfile_fwrite_raw(nullptr, raw), 4);
    // The first range starts 2 bytes below vm_top and would run 2 bytes past it; the second has a
    // negative size.
    int outside[] = {(int)vm_top - 2, 4, w}, negative[] = {var, -4, w};
    EXPECT_EQ(modfile_fwrite_raw(nullptr, outside), 0);
    EXPECT_EQ(modfile_fwrite_raw(nullptr, negative), 0);
    // The int takes 4 bytes, the string 4 for its length and 4 for "text", the array 3 and the raw
    // write 4, which makes 19. The two refused writes have not moved the position.
    EXPECT_EQ(call1(modfile_ftell, w), 4 + 8 + 3 + 4);
    EXPECT_EQ(call1(modfile_fclose, w), 1);

    const int r = fopen(path("t.dat"), 0);
    EXPECT_EQ(call1(modfile_flength, r), 19);
    const int copy = vm_block(11);
    int typed_in[] = {r, copy, rec.types, 1};
    EXPECT_EQ(modfile_fread(nullptr, typed_in), 11);
    EXPECT_EQ(text_of(*at<int32_t>(copy + 4)), "text");
    const int word = vm_block(4);
    int raw_in[] = {word, 4, r};
    EXPECT_EQ(modfile_fread_raw(nullptr, raw_in), 4);
    // The raw write copied the first 4 bytes of the record, which are its int, 7.
    EXPECT_EQ(*at<int32_t>(word), 7);
    EXPECT_EQ(modfile_fread_raw(nullptr, raw_in), 0);
    EXPECT_EQ(call1(modfile_feof, r), 1);
    // Origin 2 counts from the end, so -4 leads to 19 - 4 = 15. Origin 3 does not exist.
    int seek[] = {r, -4, 2}, bad_whence[] = {r, 0, 3};
    EXPECT_GE(modfile_fseek(nullptr, seek), 0);
    EXPECT_EQ(call1(modfile_ftell, r), 15);
    EXPECT_EQ(modfile_fseek(nullptr, bad_whence), -1);
    call1(modfile_frewind, r);
    EXPECT_EQ(call1(modfile_ftell, r), 0);
    call1(modfile_fclose, r);
}

TEST_F(LibModFile, CompressedModesWriteGzipAndReadItBack) {
    const int var = vm_block(16);
    memcpy(at<char>(var), "compress me!", 12);
    const int w = fopen(path("z.gz"), 4);
    int raw[] = {var, 12, w};
    EXPECT_EQ(modfile_fwrite_raw(nullptr, raw), 12);
    // Closing finishes the gzip stream, so it has to come before the file is read back.
    call1(modfile_fclose, w);
    // These two bytes open any gzip file and show that the data was really compressed.
    EXPECT_EQ(read_file(path("z.gz")).substr(0, 2), "\x1f\x8b");

    const int z = fopen(path("z.gz"), 3);
    // The length is that of the unpacked data, not of the file on disk.
    EXPECT_EQ(call1(modfile_flength, z), 12);
    const int buf = vm_block(16);
    int in[] = {buf, 16, z};
    // Asking for 16 bytes when 12 are left gives 12, not a failure.
    EXPECT_EQ(modfile_fread_raw(nullptr, in), 12);
    EXPECT_EQ(memcmp(at<char>(buf), "compress me!", 12), 0);
    call1(modfile_fclose, z);

    // Mode 0 does not unpack, so the same file now shows its gzip header.
    const int plain = fopen(path("z.gz"), 0);
    int in2[] = {buf, 2, plain};
    EXPECT_EQ(modfile_fread_raw(nullptr, in2), 2);
    EXPECT_EQ(memcmp(at<char>(buf), "\x1f\x8b", 2), 0);
    call1(modfile_fclose, plain);
}

TEST_F(LibModFile, FilesLeftOpenAreWrittenOutWhenTheModuleEnds) {
    const int gz = fopen(path("left.gz"), 4);
    const int txt = fopen(path("left.txt"), 2);
    ASSERT_TRUE(gz && txt);
    EXPECT_EQ(fputs(gz, "kept"), 4);
    EXPECT_EQ(fputs(txt, "kept too"), 8);
    // Neither handle was closed. The end of the module has to write out what is buffered and
    // complete the gzip stream, or the reads below would come up short.
    mod_file_module_finalize();
    EXPECT_EQ(modfile_handle(gz), nullptr);
    EXPECT_EQ(read_file(path("left.txt")), "kept too\r\n");

    const int z = fopen(path("left.gz"), 3);
    int params[] = {z};
    EXPECT_EQ(text_of(modfile_fgets(nullptr, params)), "kept");
    call1(modfile_fclose, z);
}

TEST_F(LibModFile, PackedFilesOpenForReadingOnly) {
    write_file(path("container"), "....packed data....");
    xfile_init(1);
    // The entry is a window into the container: 6 bytes from offset 4 are "packed". The line read
    // below must stop there, although more text follows in the container and there is no line end.
    file_add_xfile(nullptr, path("container").c_str(), 4, "inside.txt", 6);
    const int h = fopen("inside.txt", 0);
    EXPECT_NE(h, 0);
    EXPECT_EQ(take(call1(modfile_fgets, h)), "packed");
    call1(modfile_fclose, h);
    // The gzip reading mode also accepts this entry, which is not compressed.
    const int z = fopen("inside.txt", 3);
    EXPECT_NE(z, 0);
    call1(modfile_fclose, z);
    // Mode 1 is refused, because a packed entry cannot be changed in place.
    EXPECT_EQ(fopen("inside.txt", 1), 0);
    // The table of packed files is global and not part of the fixture, so the test clears it
    // itself.
    xfile_reset();
}

TEST_F(LibModFile, WholeFilesExistenceRemovalAndRenaming) {
    // With 3003 bytes and a distinct ending, a read that stopped early would show.
    write_file(path("whole.txt"), std::string(3000, 'w') + "end");
    EXPECT_EQ(take(call1(modfile_file, arg(path("whole.txt").c_str()))), std::string(3000, 'w') + "end");
    EXPECT_EQ(take(call1(modfile_file, arg(path("none.txt").c_str()))), "");
    EXPECT_EQ(call1(modfile_exists, arg(path("whole.txt").c_str())), 1);
    EXPECT_EQ(call1(modfile_exists, arg(path("none.txt").c_str())), 0);

    int move[] = {arg(path("whole.txt").c_str()), arg(path("moved.txt").c_str())};
    EXPECT_EQ(modfile_move(nullptr, move), 0);
    // The source is gone after the first move, so the second must fail.
    int move_again[] = {arg(path("whole.txt").c_str()), arg(path("x.txt").c_str())};
    EXPECT_EQ(modfile_move(nullptr, move_again), -1);
    EXPECT_EQ(call1(modfile_remove, arg(path("moved.txt").c_str())), 0);
    EXPECT_EQ(call1(modfile_remove, arg(path("moved.txt").c_str())), -1);
}

TEST_F(LibModFile, DirnameAndBasenameFollowThePathRules) {
    const struct {
        const char *path, *dir, *base;
    } cases[] = {
        {"/usr/lib/x.png", "/usr/lib", "x.png"}, {"x.png", ".", "x.png"},
        {"a/b/", "a", "b"},                      {"/", "/", "/"},
        {"", ".", "."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(take(call1(modfile_dirname, arg(c.path))), c.dir) << c.path;
        EXPECT_EQ(take(call1(modfile_basename, arg(c.path))), c.base) << c.path;
    }
}

TEST_F(LibModFile, StringParametersAreReleased) {
    // The native takes over the reference to its string argument, so the id must be free after the
    // call even though the file does not exist.
    const int name = arg(path("none.txt").c_str());
    call1(modfile_exists, name);
    EXPECT_FALSE(string_is_used(name));
    const int text = arg("lost");
    EXPECT_EQ(fputs(0, ""), 0);
    // Handle 0 makes the call fail, and the text has to be released on that path too.
    int params[] = {0, text};
    modfile_fputs(nullptr, params);
    EXPECT_FALSE(string_is_used(text));
}

}  // namespace
