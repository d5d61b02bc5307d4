// mod_regex natives: searching into regex_reg, replacing every occurrence,
// literal replacement, empty matches, splitting and joining.
#include <gtest/gtest.h>

#include "lib_test_vm.h"
#include "modules/mod_regex/mod_regex.h"

using namespace libtest;

namespace {

// Checks the regular expression natives against strings and int arrays placed in VM memory. The
// fixture lends the natives a block of 16 ints as their result global, and helper functions wrap C
// strings as arguments, call a native and turn the returned id into text. SetUp must bind the
// block before a search stores into it, and TearDown unbinds it again.
class LibModRegex : public LibTest {
protected:
    void SetUp() override {
        LibTest::SetUp();
        reg_ = vm_block(16 * 4);
        // Every entry starts as "old", so a test can tell an entry the search wrote from one it
        // left alone.
        for (int i = 0; i < 16; i++) at<int32_t>(reg_)[i] = arg("old");
        mod_regex_globals_fixup[0].data = reg_;
        mod_regex_globals_fixup[0].size = 4;
        mod_regex_globals_fixup[0].elements = 16;
    }
    void TearDown() override {
        // The fixup table is global and outlives the fixture, so the block's address must not stay
        // in it for later tests.
        mod_regex_globals_fixup[0].data = 0;
        mod_regex_globals_fixup[0].size = -1;
        mod_regex_globals_fixup[0].elements = -1;
    }
    std::string reg(int i) const { return text_of(at<int32_t>(reg_)[i]); }

    int reg_;
};

// Gives the offset of the first match, or -1 when nothing matches or the pattern does not compile.
int regex(const char *pattern, const char *text) {
    int params[] = {arg(pattern), arg(text)};
    return modregex_regex(nullptr, params);
}

std::string replace(SysFunc f, const char *pattern, const std::string &text, const char *with) {
    int params[] = {arg(pattern), arg(text.c_str()), arg(with)};
    return take(f(nullptr, params));
}

std::string repeat(const std::string &s, int n) {
    std::string out;
    while (n--) out += s;
    return out;
}

TEST_F(LibModRegex, RegexStoresSuccessiveMatches) {
    // The first match starts at offset 1 and fills entry 0 with "bbb"; the search goes on behind
    // it and finds the single "b" for entry 1.
    EXPECT_EQ(regex("b+", "abbbcb"), 1);
    EXPECT_EQ(reg(0), "bbb");
    EXPECT_EQ(reg(1), "b");
    EXPECT_EQ(reg(2), "old");

    EXPECT_EQ(regex("ABC", "xxabc"), 2);  // case-insensitive
    EXPECT_EQ(reg(0), "abc");

    EXPECT_EQ(regex("q", "abc"), -1);
    EXPECT_EQ(regex("(", "abc"), -1);
    // Neither the search without a match nor the broken pattern above may disturb the entries of
    // the last successful search.
    EXPECT_EQ(reg(0), "abc");

    EXPECT_EQ(regex("[0-9]", repeat("a1", 20).c_str()), 1);  // at most 16 entries
    for (int i = 0; i < 16; i++) EXPECT_EQ(reg(i), "1") << i;

    EXPECT_EQ(regex("x*", "abc"), 0);  // empty matches end

    EXPECT_EQ(regex("\xe9+", "caf\xe9\xe9!"), 3);  // ISO-8859-1 bytes
    EXPECT_EQ(reg(0), "\xe9\xe9");
}

TEST_F(LibModRegex, RegexWithoutItsGlobalStillAnswers) {
    // With no data address and no elements there is nowhere to store matches, yet the position
    // must still come back.
    mod_regex_globals_fixup[0] = {"regex_reg", 0, -1, -1};
    EXPECT_EQ(regex("b", "ab"), 1);
}

TEST_F(LibModRegex, ReplaceChangesEveryOccurrence) {
    EXPECT_EQ(replace(modregex_regex_replace, "[0-9]+", "a1b22c", "#"), "a#b#c");
    EXPECT_EQ(replace(modregex_regex_replace, "A", "aAa", "-"), "a-a");  // case-sensitive
    EXPECT_EQ(replace(modregex_regex_replace, "(", "abc", "-"), "");
    // The pattern matches the empty text before each letter and at the end, which gives four
    // dashes with the letters kept between them.
    EXPECT_EQ(replace(modregex_regex_replace, "x*", "abc", "-"), "-a-b-c-");
    EXPECT_EQ(replace(modregex_regex_replace, "q", "", "-"), "");
    // The literal is split after \xe0 because the following "a" would otherwise be read as another
    // hex digit.
    EXPECT_EQ(replace(modregex_regex_replace, "a", "\xe0" "a\xff", "\xe9"), "\xe0\xe9\xff");
    // Twenty occurrences: all replaced, nothing after the sixteenth dropped.
    EXPECT_EQ(replace(modregex_regex_replace, "o", repeat("xo", 20) + "end", "0"),
              repeat("x0", 20) + "end");
}

TEST_F(LibModRegex, StringReplaceTreatsThePatternLiterally) {
    EXPECT_EQ(replace(modregex_string_replace, "a.b", "a.b axb", "!"), "! axb");
    EXPECT_EQ(replace(modregex_string_replace, "(", "f(x)", "["), "f[x)");
    EXPECT_EQ(replace(modregex_string_replace, "ab", repeat("ab-", 20), "X"), repeat("X-", 20));
}

// Takes the VM address of the target array and its element count, and gives the number of pieces
// stored.
int split(const char *pattern, const char *text, int array, int max) {
    int params[] = {arg(pattern), arg(text), array, max};
    return modregex_split(nullptr, params);
}

TEST_F(LibModRegex, SplitStoresAtMostTheAllowedPieces) {
    const int array = vm_block(5 * 4);
    int32_t *a = at<int32_t>(array);
    EXPECT_EQ(split(",", "a,b,c", array, 2), 2);
    EXPECT_EQ(text_of(a[0]) + text_of(a[1]), "ab");
    EXPECT_EQ(a[2], 0);

    const int held = a[0];
    // The test's own reference keeps the old string alive, so its count can still be read after
    // the array drops its share.
    string_use(held);  // watch the element's old string
    EXPECT_EQ(split(",", "a,b,c", array, 5), 3);
    EXPECT_EQ(text_of(a[0]) + text_of(a[1]) + text_of(a[2]), "abc");
    EXPECT_EQ(string_refcount(held), 1);  // the element's reference was released
    string_discard(held);

    EXPECT_EQ(split(",", "a,,", array, 5), 3);
    EXPECT_EQ(text_of(a[1]) + text_of(a[2]), "");
    EXPECT_EQ(split(",", "a,b", array, 0), 0);
    EXPECT_EQ(split("(", "a,b", array, 5), 0);
    // Only one int fits below vm_top, so two pieces are refused. The next call allows 100 elements
    // but yields one piece, which shows that the check counts the pieces and not the allowance.
    EXPECT_EQ(split(",", "a,b", (int)vm_top - 4, 5), 0);
    EXPECT_EQ(split(",", "a", (int)vm_top - 4, 100), 1);  // one piece fits
}

std::string join(const char *sep, int array, int count) {
    int params[] = {arg(sep), array, count};
    return take(modregex_join(nullptr, params));
}

TEST_F(LibModRegex, JoinPutsTheSeparatorBetweenElements) {
    const int array = vm_block(4 * 4);
    int32_t *a = at<int32_t>(array);
    a[0] = arg("x");
    a[1] = arg("y");
    a[2] = arg("z");
    a[3] = 999999;  // no such string
    EXPECT_EQ(join("-", array, 3), "x-y-z");
    // An element without a string joins as empty text, but its separator is still written.
    EXPECT_EQ(join("-", array, 4), "x-y-z-");
    EXPECT_EQ(join("-", array, 0), "");
    EXPECT_EQ(join("-", array, -2), "");
    EXPECT_EQ(join("-", (int)vm_top - 4, 3), "");
}

TEST_F(LibModRegex, ParametersAreReleasedAndResultsHeld) {
    const int pattern = arg("b"), text = arg("abc"), with = arg("-");
    int params[] = {pattern, text, with};
    const int result = modregex_regex_replace(nullptr, params);
    EXPECT_FALSE(string_is_used(pattern));
    EXPECT_FALSE(string_is_used(text));
    EXPECT_FALSE(string_is_used(with));
    EXPECT_EQ(string_refcount(result), 1);
    EXPECT_EQ(take(result), "a-c");
}

}  // namespace
