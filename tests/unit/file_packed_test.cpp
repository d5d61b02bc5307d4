// Packed files: the registry and reading entries out of a container file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "files/file.h"

namespace {

// The container: a header, then the bytes of `one`, then those of `two`.
const std::string header = "HEADER";
// The missing final newline matters: a line read that ran past this entry would join "end" to the
// letters of the next one.
const std::string one = "first line\nsecond\nend";  // 21 bytes, no final newline
const std::string two = "abcdefghij\n";

// Builds a 38-byte container (6 + 21 + 11) and registers two entries that point into it. Tests
// then open entries by their registered names, and the file layer turns positions within an entry
// into positions within the container.
class FilePacked : public ::testing::Test {
protected:
    std::string dir, container;
    int one_size = (int)one.size();
    void SetUp() override {
        char tmpl[] = "/tmp/orv_packed_XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        container = dir + "/main.dcb";
        FILE *fp = fopen(container.c_str(), "wb");
        ASSERT_TRUE(fp);
        std::string all = header + one + two;
        fwrite(all.data(), 1, all.size(), fp);
        fclose(fp);
        xfile_reset();
        // Asks for two places, which the entries below fill, so tests that register more go beyond
        // the requested size.
        xfile_init(2);
        file_add_xfile(nullptr, container.c_str(), (int)header.size(), "data/one.txt", one_size);
        // The second entry starts at byte 27, after 6 header bytes and the 21 of the first. Its
        // backslash is deliberate, because a later test expects it stored as a slash.
        file_add_xfile(nullptr, container.c_str(), (int)(header.size() + one.size()),
                       "gfx\\two.txt", (int)two.size());
    }
    void TearDown() override {
        xfile_reset();
        ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
    }
};

TEST_F(FilePacked, ReadsAreClippedAndTheEndFlagSticks) {
    FileHandle *f = file_open("data/one.txt", "rb");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, FK_PACKED);
    EXPECT_EQ(file_size(f), one_size);
    char buf[64];
    EXPECT_EQ(file_seek(f, one_size - 4, SEEK_SET), one_size - 4);
    // Only four bytes remain, so the request for ten is clipped and the end flag is set.
    EXPECT_EQ(file_read(f, buf, 10), 4);
    EXPECT_EQ(std::string(buf, 4), "\nend");
    EXPECT_EQ(file_eof(f), 1);
    EXPECT_EQ(file_read(f, buf, 10), 0);
    EXPECT_EQ(file_seek(f, 0, SEEK_SET), 0);
    EXPECT_EQ(file_read(f, buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "first");
    EXPECT_EQ(file_eof(f), 1);  // sticky until closed
    // Rewinding moves the position but leaves the end flag set, unlike stdio's rewind.
    file_rewind(f);
    EXPECT_EQ(file_pos(f), 0);
    EXPECT_EQ(file_eof(f), 1);
    // Entries are read-only: a write stores nothing and returns 0.
    EXPECT_EQ(file_write(f, "x", 1), 0);
    file_close(f);
}

TEST_F(FilePacked, SeekClampsToTheEntry) {
    FileHandle *f = file_open("data/one.txt", "rb0");
    ASSERT_TRUE(f);
    // The order of the cases matters, since SEEK_CUR starts from where the previous case ended: 3,
    // then +2 gives 5, then -10 clamps to 0. The largest offset from SEEK_END would overflow an
    // int if simply added to the size, yet must clamp to the end. An unknown whence gives -1.
    struct Case { int offset, whence, result; } cases[] = {
        {0, SEEK_END, one_size},  {-4, SEEK_END, one_size - 4}, {5, SEEK_END, one_size},
        {-100, SEEK_END, 0},      {3, SEEK_SET, 3},             {2, SEEK_CUR, 5},
        {-10, SEEK_CUR, 0},       {1000, SEEK_SET, one_size},   {-1, SEEK_SET, 0},
        {0x7fffffff, SEEK_END, one_size}, {4, 7, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(file_seek(f, c.offset, c.whence), c.result) << c.offset << "," << c.whence;
        if (c.result >= 0) {
            EXPECT_EQ(file_pos(f), c.result);
        }
    }
    EXPECT_EQ(file_eof(f), 0);  // seeking never sets it
    file_seek(f, 6, SEEK_SET);
    // The stdio stream stands at the entry's position within the container: 6 header bytes plus 6
    // is byte 12, the "l" of "line".
    FILE *fp = (FILE *)file_fp(f);
    ASSERT_TRUE(fp);
    EXPECT_EQ(fgetc(fp), 'l');
    file_close(f);
}

// An entry is found when the mode has both r and b and no plus sign. A 0 may stand anywhere
// without changing that.
TEST_F(FilePacked, OnlyBinaryReadModesFindEntries) {
    struct Case { const char *mode; bool found; } cases[] = {
        {"rb", true}, {"rb0", true}, {"0rb", true}, {"r", false},
        {"r0", false}, {"rb+", false}, {"r+b", false},
    };
    for (const Case &c : cases) {
        FileHandle *f = file_open("data/one.txt", c.mode);
        EXPECT_EQ(f != nullptr, c.found) << c.mode;
        // For the modes that find nothing, this passes a null handle.
        file_close(f);
    }
}

// Backslashes are turned into slashes on registration and on lookup. Nothing else is adjusted:
// letter case, a leading "./" and a missing directory each prevent a match.
TEST_F(FilePacked, NamesMatchExactlyWithSlashesNormalised) {
    EXPECT_STREQ(x_file[1].name, "gfx/two.txt");
    EXPECT_EQ(file_exists("gfx/two.txt"), 1);
    EXPECT_EQ(file_exists("gfx\\two.txt"), 1);
    EXPECT_EQ(file_exists("data/one.txt"), 1);
    EXPECT_EQ(file_exists("./data/one.txt"), 0);
    EXPECT_EQ(file_exists("Data/one.txt"), 0);
    EXPECT_EQ(file_exists("one.txt"), 0);
}

TEST_F(FilePacked, GetsStopsAtLineAndEntryEnds) {
    FileHandle *f = file_open("data/one.txt", "rb");
    ASSERT_TRUE(f);
    char buf[64];
    EXPECT_EQ(file_gets(f, buf, sizeof buf), 11);
    EXPECT_STREQ(buf, "first line\n");
    EXPECT_EQ(file_gets(f, buf, sizeof buf), 7);
    // Reading up to the last newline does not set the flag; the next read, which meets the entry's
    // end, does.
    EXPECT_EQ(file_eof(f), 0);
    EXPECT_EQ(file_gets(f, buf, sizeof buf), 3);  // not followed by the next entry
    EXPECT_STREQ(buf, "end");
    EXPECT_EQ(file_eof(f), 1);
    EXPECT_EQ(file_gets(f, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    file_close(f);
}

TEST_F(FilePacked, RegistryGrowsAndSurvivesASecondInit) {
    for (int i = 0; i < 50; i++)
        file_add_xfile(nullptr, container.c_str(), 0, ("many/" + std::to_string(i)).c_str(), 6);
    // Two entries from the setup plus fifty here.
    EXPECT_EQ(x_files_count, 52);
    EXPECT_GE(max_x_files, 52);
    // A size below the current count must not drop entries, while the larger one below raises the
    // capacity to exactly 100.
    xfile_init(10);
    EXPECT_EQ(x_files_count, 52);
    xfile_init(100);
    EXPECT_EQ(max_x_files, 100);
    // Indexes follow the order of registration: 2 + 49 = 51.
    EXPECT_EQ(xfile_find("many/49"), 51);
    FileHandle *f = file_open("many/49", "rb");
    ASSERT_TRUE(f);
    char buf[6];
    EXPECT_EQ(file_read(f, buf, 6), 6);
    EXPECT_EQ(std::string(buf, 6), header);
    file_close(f);
}

TEST_F(FilePacked, DamagedEntriesAndContainersFailCleanly) {
    // All four are refused on registration: a negative offset, a negative size, an end beyond the
    // range of int, and a null name.
    file_add_xfile(nullptr, container.c_str(), -1, "bad/offset", 4);
    file_add_xfile(nullptr, container.c_str(), 10, "bad/size", -4);
    file_add_xfile(nullptr, container.c_str(), 0x7ffffff0, "bad/end", 0x100);
    file_add_xfile(nullptr, container.c_str(), 0, nullptr, 4);
    EXPECT_EQ(x_files_count, 2);

    int before = opened_files;
    // A missing container is noticed only on opening, which must fail without changing the count
    // of open files.
    file_add_xfile(nullptr, (dir + "/missing.dcb").c_str(), 0, "gone.txt", 4);
    EXPECT_EQ(file_open("gone.txt", "rb"), nullptr);
    EXPECT_EQ(opened_files, before);

    // An entry that claims more bytes than the container holds still ends.
    file_add_xfile(nullptr, container.c_str(), 30, "short.txt", 1000);
    FileHandle *f = file_open("short.txt", "rb");
    ASSERT_TRUE(f);
    char buf[256];
    // The limit on rounds stops the loop if the end flag were never set. Offset 30 in a 38-byte
    // container leaves 8 bytes.
    int total = 0, rounds = 0;
    while (!file_eof(f) && rounds++ < 10) total += file_read(f, buf, 100);
    EXPECT_EQ(total, (int)(header.size() + one.size() + two.size()) - 30);
    EXPECT_EQ(file_eof(f), 1);
    file_close(f);
}

}  // namespace
