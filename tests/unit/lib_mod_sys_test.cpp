// mod_sys natives: GETENV, and EXEC handing its target to the opener as one
// argument of a separate process (the opener is replaced by a harmless
// program through ORV_OPENER).
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/string_pool.h"
#include "modules/mod_sys/mod_sys.h"

namespace {

class LibSys : public ::testing::Test {
protected:
    void SetUp() override { string_init(); }
    void TearDown() override { unsetenv("ORV_OPENER"); }
    static int arg(const char *text) {
        int id = string_new(text);
        string_use(id);
        return id;
    }
    static std::string getenv_text(int name) {
        int p[1] = {name};
        int out = modsys_getenv(nullptr, p);
        EXPECT_EQ(string_refcount(out), 1);
        std::string s = string_get(out);
        string_discard(out);
        return s;
    }
    static int exec(const char *target) {
        int t = arg(target);
        int p[4] = {0, t, 0, 0};
        int r = modsys_exec(nullptr, p);
        EXPECT_FALSE(string_is_used(t)) << "target not released";
        return r;
    }
};

TEST_F(LibSys, GetenvValueOrEmpty) {
    setenv("ORV_LIB7A_VAR", "some value", 1);
    int name = arg("ORV_LIB7A_VAR");
    EXPECT_EQ(getenv_text(name), "some value");
    EXPECT_FALSE(string_is_used(name));
    unsetenv("ORV_LIB7A_VAR");
    EXPECT_EQ(getenv_text(arg("ORV_LIB7A_VAR")), "");
    EXPECT_EQ(getenv_text(-3), "");
}

TEST_F(LibSys, ExecAnswersZeroWhateverTheOpenerDoes) {
    setenv("ORV_OPENER", "true", 1);
    EXPECT_EQ(modsys_open_link("https://example.invalid/"), 1);
    EXPECT_EQ(exec("https://example.invalid/"), 0);
    EXPECT_EQ(modsys_open_link(""), 0);
    setenv("ORV_OPENER", "/nonexistent/orv-opener", 1);
    EXPECT_EQ(modsys_open_link("x"), 0);
    EXPECT_EQ(exec("x"), 0);
    int p[4] = {0, -1, 0, 0};
    EXPECT_EQ(modsys_exec(nullptr, p), 0);
}

// The target reaches the opener as one argument, spaces and shell
// characters included: `touch` creates a file with exactly that name.
TEST_F(LibSys, ExecPassesTheTargetAsOneArgument) {
    char tmpl[] = "/tmp/orv_exec_XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    std::string dir = tmpl;
    std::string target = dir + "/a b;c $(d) '";
    setenv("ORV_OPENER", "touch", 1);
    EXPECT_EQ(exec(target.c_str()), 0);

    struct stat st;
    bool created = false;
    for (int i = 0; i < 200 && !created; i++) {
        created = stat(target.c_str(), &st) == 0;
        if (!created) SDL_Delay(10);
    }
    EXPECT_TRUE(created);
    EXPECT_NE(stat((dir + "/a").c_str(), &st), 0);
    unlink(target.c_str());
    rmdir(dir.c_str());
}

}  // namespace
