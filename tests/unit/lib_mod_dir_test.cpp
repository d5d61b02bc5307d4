// mod_dir natives: the working directory, directory creation and removal,
// file deletion, GLOB and listing handles filling fileinfo, platform paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "lib_test_vm.h"
#include "modules/mod_dir/mod_dir.h"

using namespace libtest;

namespace {

// Calls the directory natives directly, without a running program, against a temporary directory
// that each test gets for itself. The fixture binds the module's fileinfo entry to a block of VM
// memory; listing calls fill that block, and the tests read it back as 32-bit words indexed by
// this enum. Ten members of 4 bytes make up the 40 bytes bound in SetUp, so SIZE, for example, is
// word 5 at byte 20. The order must match the layout the module writes.
enum { PATH, NAME, DIRECTORY, HIDDEN, READONLY, SIZE, CREATED, MODIFIED, ACCESSED, STATECHG };

// "dd/mm/yyyy hh:mm:S"
bool is_stamp(const std::string &s) {
    // A '0' in the shape stands for any digit and other characters must match exactly, including
    // the closing 'S'. Ranges are not checked, so 99/99/9999 99:99:S passes.
    const std::string shape = "00/00/0000 00:00:S";
    if (s.size() != shape.size()) return false;
    // The lengths are equal by now, so one index serves both strings. The cast matters because
    // isdigit() is undefined for negative char values.
    for (size_t i = 0; i < s.size(); i++)
        if (shape[i] == '0' ? !isdigit((unsigned char)s[i]) : s[i] != shape[i]) return false;
    return true;
}

class LibModDir : public LibTest {
protected:
    void SetUp() override {
        LibTest::SetUp();
        // mkdtemp() overwrites the XXXXXX in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/lib_mod_dir_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        fileinfo_ = vm_block(40);
        // Stands in for the program loader: the entry now gives the block's VM address, its size
        // and one element.
        mod_dir_globals_fixup[0].data = fileinfo_;
        mod_dir_globals_fixup[0].size = 40;
        mod_dir_globals_fixup[0].elements = 1;
        // The working directory belongs to the whole process, and the chdir natives change it.
        cwd_ = std::filesystem::current_path();
    }
    void TearDown() override {
        moddir_reset();
        // Back to the unbound form, so that no later test writes through an address from this one.
        mod_dir_globals_fixup[0] = {"fileinfo", 0, -1, -1};
        // Leaves the temporary directory before deleting it; otherwise the process would stay in a
        // directory that no longer exists.
        std::filesystem::current_path(cwd_);
        std::filesystem::remove_all(dir_);
    }
    std::string path(const char *name) const { return dir_ + "/" + name; }
    void touch(const char *name, const std::string &bytes = "") const {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before the next native looks at it.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    int word(int i) const { return at<int32_t>(fileinfo_)[i]; }
    // String members hold a string id in their word, which text_of() turns into text.
    std::string member(int i) const { return text_of(word(i)); }
    int call1(SysFunc f, int a) {
        int params[] = {a};
        return f(nullptr, params);
    }
    std::string glob(const std::string &pattern) { return take(call1(moddir_glob, arg(pattern.c_str()))); }

    std::string dir_;
    int fileinfo_;
    std::filesystem::path cwd_;
};

TEST_F(LibModDir, GlobReturnsEachMatchOnceAndFillsFileinfo) {
    touch("a.png", "12345");
    touch("B.PNG");
    touch("c.txt");
    std::set<std::string> names;
    // An empty name ends the listing. Names go into a set because a directory has no promised
    // order, and the upper-case pattern must also find a.png.
    for (std::string n; !(n = glob(path("*.PNG"))).empty();) names.insert(n);
    EXPECT_EQ(names, (std::set<std::string>{"a.png", "B.PNG"}));
    EXPECT_EQ(glob(path("*.PNG")), "");  // exhausted listing stays exhausted

    EXPECT_EQ(glob(path("a.*")), "a.png");  // a new pattern starts a new listing
    EXPECT_EQ(member(NAME), "a.png");
    // path("") is the directory with a closing slash, which is the form PATH has to take.
    EXPECT_EQ(member(PATH), path(""));
    EXPECT_EQ(word(DIRECTORY), 0);
    EXPECT_EQ(word(HIDDEN), 0);
    EXPECT_EQ(word(SIZE), 5);
    EXPECT_EQ(member(CREATED), "");
    for (int m : {MODIFIED, ACCESSED, STATECHG}) EXPECT_TRUE(is_stamp(member(m))) << member(m);

    // Keeps the id itself, not the text, to show that a search without a match neither replaces
    // nor clears the member.
    const int held = word(NAME);
    EXPECT_EQ(string_refcount(held), 1);  // fileinfo's own reference
    EXPECT_EQ(glob(path("nothing*")), "");
    EXPECT_EQ(word(NAME), held);          // no entry: fileinfo unchanged
}

TEST_F(LibModDir, ListingHandlesReadUntilExhausted) {
    std::filesystem::create_directory(path("sub"));
    touch(".hidden");
    const int h = call1(moddir_open, arg(path("*").c_str()));
    ASSERT_GT(h, 0);
    // "*" passes over .hidden, so "sub" is the one entry. The pattern ".h*" further down spells
    // out the dot and does find it.
    EXPECT_EQ(take(call1(moddir_read, h)), "sub");
    EXPECT_EQ(word(DIRECTORY), 1);
    EXPECT_EQ(take(call1(moddir_read, h)), "");
    EXPECT_EQ(call1(moddir_close, h), 1);
    EXPECT_EQ(take(call1(moddir_read, h)), "");  // closed

    const int dots = call1(moddir_open, arg(path(".h*").c_str()));
    EXPECT_EQ(take(call1(moddir_read, dots)), ".hidden");
    EXPECT_EQ(word(HIDDEN), 1);
    call1(moddir_close, dots);

    // A pattern that matches nothing gives 0 instead of a handle to an empty listing.
    EXPECT_EQ(call1(moddir_open, arg(path("none*").c_str())), 0);
    for (int bad : {0, -3, 777}) EXPECT_EQ(take(call1(moddir_read, bad)), "") << bad;
    EXPECT_EQ(call1(moddir_close, 0), 1);
}

TEST_F(LibModDir, UnboundFileinfoIsLeftAlone) {
    touch("a.png");
    mod_dir_globals_fixup[0] = {"fileinfo", 0, -1, -1};
    EXPECT_EQ(glob(path("*.png")), "a.png");
    // The name is still returned, but the fixture's block keeps the 0 it started with.
    EXPECT_EQ(word(NAME), 0);
}

TEST_F(LibModDir, DirectoriesAndFilesAreCreatedChangedAndRemoved) {
    EXPECT_EQ(call1(moddir_mkdir, arg(path("new").c_str())), 0);
    // mkdir, chdir and rmdir answer 0 or -1, while rm below answers 1 or 0.
    EXPECT_EQ(call1(moddir_mkdir, arg(path("new").c_str())), -1);
    EXPECT_EQ(call1(moddir_chdir, arg(path("new").c_str())), 0);
    EXPECT_EQ(call1(moddir_chdir, arg(path("none").c_str())), -1);
    // Checked after the failed chdir, which must leave the directory where it was. canonical()
    // resolves symbolic links, which a reported working directory no longer contains.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(path("new")));

    int none[1] = {};
    EXPECT_EQ(take(moddir_cd(nullptr, none)), std::filesystem::canonical(path("new")).string());
    // Also moves out of "new", which is removed further down.
    EXPECT_EQ(take(call1(moddir_chdir_result, arg(dir_.c_str()))),
              std::filesystem::canonical(dir_).string());
    EXPECT_EQ(take(call1(moddir_chdir_result, arg("no/such/dir"))), "");

    touch("f.txt");
    EXPECT_EQ(call1(moddir_rm, arg(path("f.txt").c_str())), 1);
    EXPECT_EQ(call1(moddir_rm, arg(path("f.txt").c_str())), 0);
    EXPECT_EQ(call1(moddir_rmdir, arg(path("new").c_str())), 0);
    EXPECT_EQ(call1(moddir_rmdir, arg(path("new").c_str())), -1);
}

TEST_F(LibModDir, PlatformPathsAreStrings) {
    int none[1] = {};
    EXPECT_NE(take(moddir_get_base_path(nullptr, none)), "");

    const char *old = getenv("XDG_DATA_HOME");
    // Copied at once, because setenv() may invalidate the pointer from getenv(). Afterwards old
    // only tells whether the variable was set.
    const std::string saved = old ? old : "";
    // Sends the preference directory into the temporary one, so the test leaves nothing in the
    // user's home.
    setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    int names[] = {arg("orvane"), arg("libtest")};
    const std::string pref = take(moddir_get_pref_path(nullptr, names));
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    // rfind() with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(pref.rfind(dir_, 0), 0u) << pref;
    EXPECT_TRUE(std::filesystem::is_directory(pref));
}

}  // namespace
