// Line reading for every kind of file, and the quoted-line pair.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/file.h"

namespace {

// Checks the line functions on real files in a scratch directory, comparing return counts, buffers
// and stored bytes. open_as writes some content, then hands back a reading handle of the wanted
// kind, so one loop can demand the same results from all four. The quoted tests write through one
// handle, close it, and read back through another. The packed registry is global, so it is emptied
// both before and after each test.
class FileLines : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/orv_lines_XXXXXX";
        // mkdtemp replaces the X's in place, so the template must be a writable array and not a
        // string literal.
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        xfile_reset();
    }
    void TearDown() override {
        xfile_reset();
        ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
    }
    std::string path(const char *name) { return dir + "/" + name; }

    // A handle of the given kind reading `content`.
    FileHandle *open_as(int kind, const std::string &content) {
        std::string p = path(kind == FK_GZIP ? "lines.gz" : "lines.txt");
        if (kind == FK_PACKED) {  // the content sits between other bytes
            write_raw(p, "<<" + content + ">>");
            // Offset 2 skips the "<<", and the size leaves out the ">>". A reader that ignored the
            // entry's bounds would show those marks in its lines.
            file_add_xfile(nullptr, p.c_str(), 2, "packed/lines.txt", (int)content.size());
            return file_open("packed/lines.txt", "rb");
        }
        if (kind == FK_GZIP) {
            FileHandle *w = file_open(p.c_str(), "wb");
            file_puts(w, content.c_str());
            file_close(w);
            return file_open(p.c_str(), "rb");
        }
        write_raw(p, content);
        if (kind == FK_RWOPS) return file_open(p.c_str(), "rb0");
        // The platform opener always serves plain paths, so build a plain handle.
        auto *f = (FileHandle *)calloc(1, sizeof(FileHandle));
        f->kind = FK_PLAIN;
        f->fp = fopen(p.c_str(), "rb");
        // This handle bypasses file_open, so the count of open files is raised by hand.
        __atomic_add_fetch(&opened_files, 1, __ATOMIC_RELAXED);
        return f;
    }
    static void write_raw(const std::string &p, const std::string &bytes) {
        FILE *fp = fopen(p.c_str(), "wb");
        ASSERT_TRUE(fp);
        fwrite(bytes.data(), 1, bytes.size(), fp);
        fclose(fp);
    }
    // Reads through stdio, so the stored bytes are checked independently of the file layer. A file
    // that cannot be opened gives an empty string.
    std::string raw(const char *name) {
        std::string s;
        FILE *fp = fopen(path(name).c_str(), "rb");
        for (int c; fp && (c = fgetc(fp)) != EOF;) s += (char)c;
        if (fp) fclose(fp);
        return s;
    }
};

const int kinds[] = {FK_PLAIN, FK_GZIP, FK_RWOPS, FK_PACKED};

TEST_F(FileLines, GetsSplitsLongLinesForEveryKind) {
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        FileHandle *f = open_as(kind, "abcdefghij\nxy");
        ASSERT_TRUE(f);
        // Makes sure the opener really gave the kind under test, or the loop could check one kind
        // twice.
        ASSERT_EQ(f->kind, kind);
        char buf[8];
        // Eight bytes hold seven characters and the terminator. The 11-byte first line therefore
        // comes as 7 and then 4, newline included.
        EXPECT_EQ(file_gets(f, buf, 8), 7);
        EXPECT_STREQ(buf, "abcdefg");
        EXPECT_EQ(file_gets(f, buf, 8), 4);
        EXPECT_STREQ(buf, "hij\n");
        EXPECT_EQ(file_gets(f, buf, 8), 2);
        EXPECT_STREQ(buf, "xy");
        EXPECT_EQ(file_gets(f, buf, 8), 0);
        EXPECT_STREQ(buf, "");
        EXPECT_EQ(file_eof(f), 1);
        // One byte has room for the terminator alone and zero bytes for nothing, so both sizes
        // return 0.
        EXPECT_EQ(file_gets(f, buf, 1), 0);
        EXPECT_EQ(file_gets(f, buf, 0), 0);
        file_close(f);
        xfile_reset();
    }
}

TEST_F(FileLines, QuotedLinesSplitEveryThousandBytes) {
    std::string text;
    for (int i = 0; i < 2500; i++) text += (char)('a' + i % 26);
    FileHandle *w = file_open(path("q.txt").c_str(), "wb0");
    ASSERT_TRUE(w);
    EXPECT_EQ(file_qputs(w, text.c_str()), 499);  // the last write: 498 bytes and newline
    file_close(w);
    std::string stored = raw("q.txt");
    EXPECT_EQ(stored, text.substr(0, 1001) + "\\\n" + text.substr(1001, 1001) + "\\\n" +
                          text.substr(2002) + "\n");

    FileHandle *r = file_open(path("q.txt").c_str(), "rb0");
    ASSERT_TRUE(r);
    char buf[2048];
    std::string back;
    for (int len : {1002, 1002, 498}) {  // continuation marks decode to newlines
        ASSERT_EQ(file_qgets(r, buf, sizeof buf), len);
        // The first two reads return 1001 text bytes plus a decoded newline, which is dropped
        // here. The last 498 bytes come without one, and 1001 + 1001 + 498 makes 2500.
        back.append(buf, len == 498 ? len : len - 1);
        if (len != 498) {
            EXPECT_EQ(buf[len - 1], '\n');
        }
    }
    EXPECT_EQ(back, text);
    EXPECT_EQ(file_qgets(r, buf, sizeof buf), 0);
    file_close(r);
}

TEST_F(FileLines, QuotedLinesEscapeBackslashAndNewline) {
    for (int kind : {FK_GZIP, FK_RWOPS}) {
        const char *name = kind == FK_GZIP ? "e.gz" : "e.txt";
        FileHandle *w = file_open(path(name).c_str(), kind == FK_GZIP ? "wb" : "wb0");
        ASSERT_TRUE(w);
        // The backslash and the newline each become two bytes: a, two backslashes, b, backslash,
        // n, then the line's own newline, 7 in all.
        EXPECT_EQ(file_qputs(w, "a\\b\n"), 7);
        EXPECT_EQ(file_qputs(w, ""), 1);
        EXPECT_EQ(file_qputs(w, "\\n\\"), 6);
        file_close(w);
        if (kind == FK_RWOPS) {
            EXPECT_EQ(raw(name), "a\\\\b\\n\n\n\\\\n\\\\\n");
        }

        FileHandle *r = file_open(path(name).c_str(), "rb");
        ASSERT_TRUE(r);
        char buf[64];
        EXPECT_EQ(file_qgets(r, buf, sizeof buf), 4);
        EXPECT_STREQ(buf, "a\\b\n");
        // An empty stored line returns 0, as the end of the file does, so the count alone cannot
        // tell them apart.
        EXPECT_EQ(file_qgets(r, buf, sizeof buf), 0);
        EXPECT_STREQ(buf, "");
        EXPECT_EQ(file_qgets(r, buf, sizeof buf), 3);
        EXPECT_STREQ(buf, "\\n\\");
        file_close(r);
    }
}

TEST_F(FileLines, QuotedDecodingStopsAtTheBuffer) {
    // A line cut right after a backslash decodes without reading past it.
    write_raw(path("cut.txt"), "abc\\\\def\\x\nnext\n");
    FileHandle *r = file_open(path("cut.txt").c_str(), "rb0");
    ASSERT_TRUE(r);
    // Room for four characters puts the cut between the two backslashes of the pair. The second
    // one then opens the next read, where it escapes the d.
    char buf[5];
    EXPECT_EQ(file_qgets(r, buf, sizeof buf), 3);  // "abc\" : the lone backslash is dropped
    EXPECT_STREQ(buf, "abc");
    char big[64];
    EXPECT_EQ(file_qgets(r, big, sizeof big), 4);  // "\def\x" : escapes of other characters
    EXPECT_STREQ(big, "defx");
    file_close(r);
}

}  // namespace
