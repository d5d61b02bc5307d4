// Directory listing and the path utilities.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "files/file.h"

namespace {

// Lists directories and changes paths inside a fresh temporary directory that is the working
// directory during a test. SetUp fills it with names chosen for the matching rules: mixed case, no
// extension, hidden, and a directory with a dot. The tests then pass relative names and compare
// with absolute paths built from dir. TearDown goes back to the old directory before deleting the
// tree.
class FileDir : public ::testing::Test {
protected:
    std::string dir, old_cwd;
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char tmpl[] = "/tmp/orv_dir_XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        // Symbolic links are resolved because reported paths are compared with dir as text, and
        // the current directory comes back without links.
        char *real = realpath(tmpl, nullptr);
        dir = real;
        free(real);
        char *cwd = getcwd(nullptr, 0);
        old_cwd = cwd;
        free(cwd);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        mkdir("data", 0777);
        touch("data/a.png", "12345");
        touch("data/B.Png", "");
        touch("data/noext", "");
        touch("data/.hidden", "");
        mkdir("data/sub.d", 0777);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        // Owner permissions are restored first, as rm cannot empty a directory it may not write
        // to.
        ASSERT_EQ(system(("chmod -R u+rwx '" + dir + "'; rm -rf '" + dir + "'").c_str()), 0);
    }
    static void touch(const char *path, const char *content) {
        FILE *fp = fopen(path, "wb");
        ASSERT_TRUE(fp);
        fputs(content, fp);
        fclose(fp);
    }
    // The names a pattern lists.
    static std::set<std::string> list(const char *pattern) {
        // A set is used because the order of directory entries is not fixed.
        std::set<std::string> names;
        DirHandle *d = dir_open(pattern);
        if (!d) return names;
        while (DirEntryInfo *e = dir_read(d)) names.insert(e->name);
        // Reading again after the end must keep giving null.
        EXPECT_EQ(dir_read(d), nullptr);
        dir_close(d);
        return names;
    }
};

using Names = std::set<std::string>;

TEST_F(FileDir, PatternsMatchCaseInsensitively) {
    // Letters outside brackets match in either case, but [ab] does not find B.Png. "*.*" also
    // lists a name without a dot, yet leaves out hidden ones.
    struct Case { const char *pattern; Names names; } cases[] = {
        {"data/*.*", {"a.png", "B.Png", "noext", "sub.d"}},
        {"Data/*.PNG", {"a.png", "B.Png"}},
        {"DATA\\A.png", {"a.png"}},
        {"data/[aB]*", {"a.png", "B.Png"}},  // bracket expressions pass as written
        {"data/[ab]*", {"a.png"}},
        {"data/.*", {".", "..", ".hidden"}},  // as the platform lists them
        {"data/*.txt", {}},
        {"nowhere/*", {}},
    };
    for (const Case &c : cases) EXPECT_EQ(list(c.pattern), c.names) << c.pattern;
    // No match gives no handle at all, not an empty listing.
    EXPECT_EQ(dir_open("data/*.txt"), nullptr);
    EXPECT_EQ(dir_read(nullptr), nullptr);
    dir_close(nullptr);
}

TEST_F(FileDir, EntriesCarryPathFormsAndAttributes) {
    ASSERT_EQ(chmod("data/noext", 0), 0);
    // A size of -1 means it is not compared, since directory sizes depend on the file system. The
    // reported path ends in a slash except for the pattern without a folder part.
    struct Case { std::string pattern, path, name; int attributes, size; } cases[] = {
        {"data/a.png", dir + "/data/", "a.png", 0, 5},
        {dir + "/data/sub.d", dir + "/data/", "sub.d", DIR_ATTR_DIRECTORY, -1},
        {"data/.hidden", dir + "/data/", ".hidden", DIR_ATTR_HIDDEN, 0},
        {"data/noext", dir + "/data/", "noext", DIR_ATTR_READONLY, 0},
        {"data", dir, "data", DIR_ATTR_DIRECTORY, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        DirHandle *d = dir_open(c.pattern.c_str());
        ASSERT_TRUE(d);
        DirEntryInfo *e = dir_read(d);
        ASSERT_TRUE(e);
        EXPECT_EQ(std::string(e->path), c.path);
        EXPECT_EQ(std::string(e->name), c.name);
        EXPECT_EQ(e->attributes, c.attributes);
        if (c.size >= 0) {
            EXPECT_EQ(e->size, c.size);
        }
        EXPECT_GT(e->modified.year, 100);
        EXPECT_GT(e->accessed.year, 100);
        EXPECT_GT(e->statechg.year, 100);
        // No creation time is reported, so these fields stay zero and null.
        EXPECT_EQ(e->created.year, 0);
        EXPECT_EQ(e->created.zone, nullptr);
        dir_close(d);
    }
}

TEST_F(FileDir, DirectoryFunctionsReportThePlatformResult) {
    // Parents are not created along the way; the same call succeeds once "made" exists.
    EXPECT_EQ(dir_create("made\\inner"), -1);  // parent missing
    EXPECT_EQ(dir_create("made"), 0);
    EXPECT_EQ(dir_create("made\\inner"), 0);
    EXPECT_EQ(dir_create("made"), -1);
    EXPECT_EQ(dir_change("made\\inner"), 0);
    // The caller owns the returned string and frees it.
    char *cwd = dir_current();
    ASSERT_TRUE(cwd);
    EXPECT_EQ(std::string(cwd), dir + "/made/inner");
    free(cwd);
    EXPECT_EQ(dir_change(".."), 0);
    EXPECT_EQ(dir_delete("inner"), 0);
    EXPECT_EQ(dir_delete("inner"), -1);
    EXPECT_EQ(dir_change("/nonexistent/orv"), -1);
    EXPECT_EQ(dir_change(nullptr), -1);
    // The relative data paths below need the working directory back at the top.
    ASSERT_EQ(chdir(dir.c_str()), 0);

    // Unlike its neighbours, this one returns 1 for success and 0 for failure.
    EXPECT_EQ(dir_deletefile("data\\a.png"), 1);
    EXPECT_EQ(dir_deletefile("data/a.png"), 0);
    EXPECT_EQ(file_move("data/noext", "data/moved"), 0);
    EXPECT_EQ(file_remove("data/moved"), 0);
    EXPECT_EQ(file_remove("data/moved"), -1);

    char *converted = dir_path_convert("a\\b\\c");
    EXPECT_STREQ(converted, "a/b/c");
    free(converted);
    char *full = getfullpath("data/../data/B.Png");
    EXPECT_EQ(std::string(full ? full : ""), dir + "/data/B.Png");
    free(full);
    // The path must exist to be resolved.
    EXPECT_EQ(getfullpath("data/none"), nullptr);
}

TEST_F(FileDir, WhereisWalksThePath) {
    mkdir("bin1", 0777);
    mkdir("bin2", 0777);
    touch("bin2/tool", "");
    mkdir("bin1/tool", 0777);  // a directory does not count
    touch("here", "");
    const char *saved = getenv("PATH");
    // Copied because later setenv calls may invalidate the pointer from getenv.
    std::string old = saved ? saved : "";
    // Kept in a variable because a case below stores a pointer into it.
    std::string abs_bin2 = dir + "/bin2";
    // The result is the folder as written in PATH, without the file name.
    struct Case { std::string path; const char *name; const char *found; } cases[] = {
        {"bin1:bin2", "tool", "bin2"},
        {dir + "/bin1:" + abs_bin2 + ":", "tool", abs_bin2.c_str()},
        {"", "tool", nullptr},
        {"bin1::bin2", "here", ""},  // an empty component means the name itself
        {"bin1:", "here", nullptr},  // a trailing separator adds no component
        {"bin1", "missing", nullptr},
    };
    for (const Case &c : cases) {
        setenv("PATH", c.path.c_str(), 1);
        char *where = whereis(c.name);
        EXPECT_STREQ(where, c.found) << c.path;
        free(where);
        // The search must not cut up the environment string while splitting it.
        EXPECT_EQ(std::string(getenv("PATH")), c.path);
    }
    unsetenv("PATH");
    EXPECT_EQ(whereis("tool"), nullptr);
    setenv("PATH", old.c_str(), 1);
}

}  // namespace
