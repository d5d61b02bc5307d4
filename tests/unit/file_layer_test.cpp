// The file layer on disk: kinds and round trips, path search, limits, the
// search list, fixed-width transfers, the alias, the SDL_RWops adapter and
// FIFOs.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "files/file.h"

namespace {

// A fresh temporary directory that is the working directory during a test.
class FileLayer : public ::testing::Test {
protected:
    std::string dir, old_cwd;
    void SetUp() override {
        char tmpl[] = "/tmp/orv_file_XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        char *cwd = getcwd(nullptr, 0);
        old_cwd = cwd;
        free(cwd);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        // The search list is shared by the whole process, so folders added by one test would
        // otherwise be searched in the next.
        file_paths_reset();
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
    }
    // Writes with stdio rather than the layer under test, so the bytes on disk are exactly those
    // given.
    static void put(const std::string &path, const std::string &bytes) {
        FILE *fp = fopen(path.c_str(), "wb");
        ASSERT_TRUE(fp);
        fwrite(bytes.data(), 1, bytes.size(), fp);
        fclose(fp);
    }
    // Returns the stored bytes without any decompression, to compare with what the layer wrote. A
    // missing file gives an empty string.
    static std::string raw(const std::string &path) {
        std::string s;
        FILE *fp = fopen(path.c_str(), "rb");
        if (!fp) return s;
        // An int, because a char could not tell the byte 0xff from EOF.
        int c;
        while ((c = fgetc(fp)) != EOF) s += (char)c;
        fclose(fp);
        return s;
    }
    // Reads in pieces of 100 bytes until nothing more comes, so longer contents take several
    // calls. The handle is left open at its end.
    static std::string read_all(FileHandle *f) {
        std::string s;
        char buf[100];
        int n;
        while ((n = file_read(f, buf, sizeof buf)) > 0) s.append(buf, n);
        return s;
    }
};

const std::string text = "Orvane file layer round trip\nsecond line\n";

// Opening a FIFO never waits for the other end (ctest's TIMEOUT bounds a
// regression): a lone reader reads nothing, a lone writer is refused, and
// with both ends open the bytes pass through uncompressed.
TEST_F(FileLayer, FifosOpenWithoutWaitingAndAreNeverGzip) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    for (const char *mode : {"rb", "rb0", "r"}) {
        FileHandle *lone = file_open("pipe", mode);
        ASSERT_NE(lone, nullptr) << mode;
        EXPECT_EQ(read_all(lone), "") << mode;
        file_close(lone);
    }
    EXPECT_TRUE(file_exists("pipe"));
    // The lone readers are closed by now, so nobody holds the other end and opening for writing
    // must fail at once.
    EXPECT_EQ(file_open("pipe", "wb"), nullptr);
    // The reader has to come first, since a writer without one is refused as above.
    FileHandle *reader = file_open("pipe", "rb");
    ASSERT_NE(reader, nullptr);
    FileHandle *writer = file_open("pipe", "wb");
    ASSERT_NE(writer, nullptr);
    // Mode "wb" compresses a regular file, but a FIFO gets a plain handle.
    EXPECT_EQ(writer->kind, FK_PLAIN);
    EXPECT_EQ(file_write(writer, text.data(), (int)text.size()), (int)text.size());
    // Closed before reading, so the reader gets the buffered bytes and then a definite end. The
    // short text fits in the pipe's buffer, which is why one thread can do both sides.
    file_close(writer);
    EXPECT_EQ(read_all(reader), text);
    file_close(reader);
}

TEST_F(FileLayer, WriteModesChooseCompression) {
    // A "0" in the mode turns compression off. Without it, writing makes gzip, while reading
    // decides by the file's first bytes.
    struct Case { const char *write_mode, *read_mode; int write_kind, read_kind; bool gzip; } cases[] = {
        {"wb", "rb", FK_GZIP, FK_GZIP, true},
        {"wb0", "rb0", FK_RWOPS, FK_RWOPS, false},
        {"wb0", "rb", FK_RWOPS, FK_RWOPS, false},  // no magic: read raw
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.write_mode) + "/" + c.read_mode);
        FileHandle *w = file_open("out.dat", c.write_mode);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->kind, c.write_kind);
        EXPECT_EQ(file_puts(w, text.c_str()), (int)text.size());
        file_close(w);
        std::string stored = raw("out.dat");
        ASSERT_GE(stored.size(), 2u);
        // These two bytes open a gzip stream.
        EXPECT_EQ(stored[0] == '\x1f' && stored[1] == '\x8b', c.gzip);

        FileHandle *r = file_open("out.dat", c.read_mode);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->kind, c.read_kind);
        // The size is the uncompressed length for gzip too, and asking for it must not move the
        // position, as the full text is read afterwards.
        EXPECT_EQ(file_size(r), (int)text.size());
        EXPECT_EQ(read_all(r), text);
        EXPECT_EQ(file_eof(r), 1);
        file_close(r);
    }
}

TEST_F(FileLayer, GzipReadRawWithZeroAndSizeKeepsPositionAndEnd) {
    FileHandle *w = file_open("g.dat", "wb");
    ASSERT_TRUE(w);
    std::string big(20000, 'x');
    // The repeating alphabet makes the content at an offset predictable: offset 10 holds "klm".
    for (size_t i = 0; i < big.size(); i++) big[i] = (char)('a' + i % 26);
    ASSERT_EQ(file_write(w, big.data(), (int)big.size()), (int)big.size());
    file_close(w);

    FileHandle *r = file_open("g.dat", "rb0");
    ASSERT_TRUE(r);
    EXPECT_EQ(read_all(r), raw("g.dat"));  // compressed bytes
    file_close(r);

    r = file_open("g.dat", "rb");
    ASSERT_TRUE(r);
    char buf[10];
    ASSERT_EQ(file_read(r, buf, 10), 10);
    // Finding the uncompressed size must leave the reader where it was: position 10, not at the
    // end, with "klm" as the next three bytes.
    EXPECT_EQ(file_size(r), 20000);
    EXPECT_EQ(file_pos(r), 10);
    EXPECT_EQ(file_eof(r), 0);
    ASSERT_EQ(file_read(r, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), big.substr(10, 3));
    EXPECT_EQ(file_seek(r, 100, SEEK_SET), 100);
    file_rewind(r);
    EXPECT_EQ(file_pos(r), 0);
    file_close(r);
}

TEST_F(FileLayer, StreamPositioning) {
    put("s.dat", "0123456789");
    FileHandle *f = file_open("s.dat", "rb");
    ASSERT_TRUE(f);
    // An uncompressed file opened with "rb" ends up with the raw kind.
    ASSERT_EQ(f->kind, FK_RWOPS);
    // Three back from the end of ten bytes is position 7, which is also the return value.
    EXPECT_EQ(file_seek(f, -3, SEEK_END), 7);
    EXPECT_EQ(file_pos(f), 7);
    char buf[8];
    // Eight bytes are asked for and three remain, so the count is 3 and the short read is recorded
    // on the handle.
    EXPECT_EQ(file_read(f, buf, 8), 3);
    EXPECT_EQ(f->short_read, 1);
    EXPECT_EQ(file_eof(f), 0);  // the read returned data
    // End of file is reported once a read returns nothing.
    EXPECT_EQ(file_read(f, buf, 8), 0);
    EXPECT_EQ(file_eof(f), 1);
    // Rewinding clears the short-read mark as well as the position; a stale mark would outlive the
    // condition it describes.
    file_rewind(f);
    EXPECT_EQ(f->short_read, 0);
    EXPECT_EQ(file_pos(f), 0);
    // This kind of handle has no stdio stream to give out.
    EXPECT_EQ(file_fp(f), nullptr);
    EXPECT_EQ(file_flush(f), 0);
    file_close(f);
    file_close(nullptr);
}

TEST_F(FileLayer, BackslashPathsFindTheSameFile) {
    mkdir("gfx", 0777);
    put("gfx/hero.png", "hero");
    FileHandle *f = file_open("gfx\\hero.png", "rb");
    ASSERT_TRUE(f);
    // The handle keeps the name with forward slashes, not as it was passed.
    EXPECT_STREQ(f->name, "gfx/hero.png");
    EXPECT_EQ(read_all(f), "hero");
    file_close(f);
}

TEST_F(FileLayer, SearchesExtensionFolderThenSearchList) {
    // The counter is global, so the checks compare with its starting value instead of with zero.
    int open_before = opened_files;
    EXPECT_EQ(file_open("sprites/hero.png", "rb"), nullptr);
    // A failed open must not leave the counter raised.
    EXPECT_EQ(opened_files, open_before);

    mkdir("assets", 0777);
    put("assets/hero.png", "from assets");
    file_addp("assets");
    // There is no sprites folder; the search drops it and looks for hero.png in the added folder.
    FileHandle *f = file_open("sprites/hero.png", "rb");
    ASSERT_TRUE(f);
    EXPECT_EQ(read_all(f), "from assets");
    EXPECT_EQ(opened_files, open_before + 1);
    file_close(f);

    // A folder named after the extension is tried before the search list, so this copy now hides
    // the one in assets.
    mkdir("png", 0777);
    put("png/hero.png", "from png");
    f = file_open("sprites\\hero.png", "rb");
    ASSERT_TRUE(f);
    EXPECT_EQ(read_all(f), "from png");
    file_close(f);

    put("sprites", "");  // a file where the folder would be: no effect
    EXPECT_EQ(file_exists("HERO.PNG"), 0);  // the extension folder keeps its case
    // The folder part of the request does not matter to the search: the file is found in png.
    EXPECT_EQ(file_exists("other/hero.png"), 1);
    // Testing for existence must not leave a file counted as open.
    EXPECT_EQ(opened_files, open_before);
}

TEST_F(FileLayer, SearchListGrowsAndNormalises) {
    // Null and empty entries are ignored, so the list still starts with its null terminator.
    file_addp(nullptr);
    file_addp("");
    EXPECT_EQ(possible_paths[0], nullptr);
    // Even entries come without a separator and odd ones with a backslash; both must be stored
    // with a single trailing slash. Two hundred of them make the list grow.
    for (int i = 0; i < 200; i++) file_addp(("d" + std::to_string(i) + (i % 2 ? "\\" : "")).c_str());
    file_addp("a\\b");
    int n = 0;
    while (possible_paths[n]) n++;
    ASSERT_EQ(n, 201);
    EXPECT_STREQ(possible_paths[0], "d0/");
    EXPECT_STREQ(possible_paths[1], "d1/");
    EXPECT_STREQ(possible_paths[200], "a/b/");

    // Of the added folders only this one exists, so the search has to go on past 199 failures.
    mkdir("d199", 0777);
    put("d199/last.txt", "found");
    FileHandle *f = file_open("last.txt", "rb");
    ASSERT_TRUE(f);
    EXPECT_EQ(read_all(f), "found");
    file_close(f);
}

TEST_F(FileLayer, OverLongPathsAndModesAreRefused) {
    // The limit includes the terminating null: FILE_PATH_MAX - 1 characters still fit, one more
    // does not.
    std::string longest(FILE_PATH_MAX - 1, 'a');
    std::string too_long(FILE_PATH_MAX, 'a');
    int open_before = opened_files;
    EXPECT_EQ(file_open(too_long.c_str(), "rb"), nullptr);
    EXPECT_EQ(file_open((too_long + ".png").c_str(), "wb0"), nullptr);
    EXPECT_EQ(file_open(longest.c_str(), "rb"), nullptr);  // refused by the platform
    EXPECT_EQ(file_open("x.dat", "wb+tx"), nullptr);        // mode over four characters
    EXPECT_EQ(file_open("", "rb"), nullptr);
    EXPECT_EQ(file_open(nullptr, "rb"), nullptr);
    EXPECT_EQ(opened_files, open_before);

    // The path functions refuse the same name with their own failure values: null, -1, or 0 for
    // deleting a file.
    EXPECT_EQ(getfullpath(too_long.c_str()), nullptr);
    EXPECT_EQ(dir_path_convert(too_long.c_str()), nullptr);
    EXPECT_EQ(whereis(too_long.c_str()), nullptr);
    EXPECT_EQ(dir_change(too_long.c_str()), -1);
    EXPECT_EQ(dir_create(too_long.c_str()), -1);
    EXPECT_EQ(dir_delete(too_long.c_str()), -1);
    EXPECT_EQ(dir_deletefile(too_long.c_str()), 0);
    EXPECT_EQ(dir_open(too_long.c_str()), nullptr);
    file_addp(too_long.c_str());
    EXPECT_EQ(possible_paths[0], nullptr);

    // A search candidate that would be over-long is skipped, not truncated.
    file_addp(std::string(FILE_PATH_MAX - 3, 'd').c_str());
    // The folder takes FILE_PATH_MAX - 3 characters and a slash, so the seven of "abc.txt" go over
    // the limit.
    EXPECT_EQ(file_open("abc.txt", "rb"), nullptr);
}

TEST_F(FileLayer, OpenCountIsExactAcrossThreads) {
    put("t.dat", "x");
    int before = opened_files;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([] {
            // Four threads make 1200 pairs of open and close in total. A lost update of the
            // counter would leave it off its starting value.
            for (int i = 0; i < 300; i++) file_close(file_open("t.dat", "rb"));
        });
    // The counter is compared only after the threads have finished, when no open is in flight.
    for (auto &t : threads) t.join();
    EXPECT_EQ(opened_files, before);
}

TEST_F(FileLayer, FixedWidthTransfers) {
    // Written uncompressed so that the stored bytes can be compared directly.
    FileHandle *w = file_open("n.bin", "wb0");
    ASSERT_TRUE(w);
    int16_t s16 = -2;
    uint32_t u32 = 0x11223344;
    uint16_t arr[3] = {1, 2, 0xBEEF};
    EXPECT_EQ(file_writeSint16(w, &s16), 2);
    EXPECT_EQ(file_writeUint32(w, &u32), 4);
    // Array transfers return a count of elements, while the single ones above return bytes.
    EXPECT_EQ(file_writeUint16A(w, arr, 3), 3);
    uint8_t odd = 7;
    EXPECT_EQ(file_writeUint8(w, &odd), 1);
    // A negative count writes nothing, so the file length below is unaffected.
    EXPECT_EQ(file_writeUint16A(w, arr, -1), 0);
    file_close(w);
    // Values are stored low byte first: -2 becomes fe ff. The length 13 is given explicitly
    // because the data contains null bytes that would end a C string.
    EXPECT_EQ(raw("n.bin"), std::string("\xfe\xff\x44\x33\x22\x11\x01\x00\x02\x00\xef\xbe\x07", 13));

    FileHandle *r = file_open("n.bin", "rb");
    ASSERT_TRUE(r);
    int16_t rs16;
    uint32_t ru32;
    EXPECT_EQ(file_readSint16(r, &rs16), 2);
    EXPECT_EQ(rs16, -2);
    EXPECT_EQ(file_readUint32(r, &ru32), 4);
    EXPECT_EQ(ru32, 0x11223344u);
    uint16_t rarr[4] = {};
    EXPECT_EQ(file_readUint16A(r, rarr, 4), 3);  // 7 bytes left: three whole elements
    EXPECT_EQ(rarr[2], 0xBEEF);
    int32_t big;
    // 0x40000000 elements of four bytes make 2^32 bytes, which a 32-bit count would wrap to 0.
    EXPECT_EQ(file_readSint32A(r, &big, 0x40000000), 0);  // byte count would overflow
    file_close(r);
}

TEST_F(FileLayer, AliasRedirectsOpensAndContainers) {
    put("real-image.bin", "image");
    std::string target = dir + "/real-image.bin";
    file_alias("file-alias-test.dcb", target.c_str());
    // No file of this name is on disk, so it exists only through the alias.
    EXPECT_EQ(file_exists("file-alias-test.dcb"), 1);
    FileHandle *f = file_open("file-alias-test.dcb", "rb0");
    ASSERT_TRUE(f);
    EXPECT_EQ(read_all(f), "image");
    file_close(f);
    EXPECT_STREQ(file_alias_target("file-alias-test.dcb"), target.c_str());
    // Names are compared as written: with "./" in front there is no match, and the name comes back
    // unchanged.
    EXPECT_STREQ(file_alias_target("./file-alias-test.dcb"), "./file-alias-test.dcb");

    // Offset 1 and length 3 within "image" select "mag". The container is given by its alias, and
    // the entry must store the real path.
    file_add_xfile(nullptr, "file-alias-test.dcb", 1, "alias/packed.txt", 3);
    ASSERT_GE(xfile_find("alias/packed.txt"), 0);
    EXPECT_STREQ(x_file[xfile_find("alias/packed.txt")].container, target.c_str());
    f = file_open("alias/packed.txt", "rb");
    ASSERT_TRUE(f);
    EXPECT_EQ(read_all(f), "mag");
    file_close(f);
    // Removes the registered entry, which would otherwise still be found by later tests.
    xfile_reset();
}

TEST_F(FileLayer, RwopsAdapterAnswersSizeSeekReadAndClose) {
    FileHandle *w = file_open("song.ogg", "wb");
    ASSERT_TRUE(w);
    ASSERT_EQ(file_puts(w, "0123456789abcdef"), 16);
    file_close(w);

    int before = opened_files;
    FileHandle *f = file_open("song.ogg", "rb");
    ASSERT_TRUE(f);
    // The adapter takes the handle over: closing it closes the file, so f is not closed
    // separately.
    SDL_RWops *rw = rwops_from_file(f);
    ASSERT_TRUE(rw);
    EXPECT_EQ(SDL_RWsize(rw), 16);  // the uncompressed length
    char buf[16];
    // The return value counts whole items, here three of four bytes, not bytes.
    EXPECT_EQ(SDL_RWread(rw, buf, 4, 3), 3u);
    EXPECT_EQ(std::string(buf, 12), "0123456789ab");
    EXPECT_EQ(SDL_RWread(rw, buf, 3, 5), 1u);  // 4 bytes left: one whole element
    EXPECT_EQ(SDL_RWseek(rw, 2, RW_SEEK_SET), 2);
    EXPECT_EQ(SDL_RWtell(rw), 2);
    // The failed seek must also leave the position at 2.
    EXPECT_EQ(SDL_RWseek(rw, 0, RW_SEEK_END), -1);  // gzip cannot seek from the end
    // Offsets beyond an int fail in place instead of wrapping round.
    for (Sint64 far : {(Sint64)0xFFFFFFFF, (Sint64)1 << 40, -((Sint64)1 << 40)})
        EXPECT_EQ(SDL_RWseek(rw, far, RW_SEEK_CUR), -1) << far;
    // Cut to 32 bits, 0xFFFFFFFF would be -1 and move to 1, and 1 << 40 would be 0 and seem to
    // succeed.
    EXPECT_EQ(SDL_RWtell(rw), 2);
    // An item size of 0 must give 0 items, not a division by zero.
    EXPECT_EQ(SDL_RWread(rw, buf, 0, 5), 0u);
    EXPECT_EQ(SDL_RWclose(rw), 0);
    EXPECT_EQ(opened_files, before);
    EXPECT_EQ(rwops_from_file(nullptr), nullptr);
}

}  // namespace
