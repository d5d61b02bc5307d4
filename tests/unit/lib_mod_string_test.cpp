// mod_string natives: results, reference handling of parameters and results,
// and ids that hold no string.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/c_type.h"
#include "core/string_pool.h"
#include "modules/native_args.h"
#include "modules/mod_string/mod_string.h"

namespace {

// Checks the string natives mostly through tables of cases, each naming a native, its input and
// the expected result. Input texts enter the string pool with one reference, and their ids travel
// in an int array as a native's parameters. Ownership is tested along with the text: a native
// releases its string parameters, and a string result comes back with one reference that the
// caller must discard. SetUp prepares the pool and the character tables before each test.
class LibString : public ::testing::Test {
protected:
    void SetUp() override {
        string_init();
        init_c_type();
    }
    // A string parameter as the interpreter passes it: holding one reference.
    static int arg(const char *text) {
        // The added reference is the one the called native releases; the tests later check that
        // the id is no longer in use.
        int id = string_new(text);
        string_use(id);
        return id;
    }
    // Checks a string result: its text, and that it holds exactly one reference.
    static void expect_result(int id, const char *text, const std::string &what) {
        // The assertion leaves this helper early, so the text of an unused id is not read, but the
        // calling test carries on.
        ASSERT_TRUE(string_is_used(id)) << what;
        EXPECT_STREQ(string_get(id), text) << what;
        EXPECT_EQ(string_refcount(id), 1) << what;
    }
};

// Floats pass through int parameters and results as their bit pattern, so 2.5f travels as
// 0x40200000 and not as 2.
int F(float f) { return float_to_bits(f); }

TEST_F(LibString, StringToStringFunctionsReleaseTheirParameter) {
    struct Case {
        const char *name;
        SysFunc f;
        const char *in;
        // These fill the second and third parameter; cases whose native takes fewer leave them at
        // 0.
        int a, b;
        const char *out;
    } cases[] = {
        {"UCASE", modstring_ucase, "Hola \xF1" "and\xFA", 0, 0, "HOLA NANDU"},
        {"LCASE", modstring_lcase, "AB\xC1\xC9", 0, 0, "abae"},
        {"TRIM", modstring_trim, " \t ab c\r\n", 0, 0, "ab c"},
        {"STRREV", modstring_strrev, "ABC", 0, 0, "CBA"},
        {"STRREV empty", modstring_strrev, "", 0, 0, ""},
        {"SUBSTR 1,3", modstring_substr, "HELLO", 1, 3, "ELL"},
        {"SUBSTR 1,-1 drops one", modstring_substr, "HELLO", 1, -1, "ELL"},
        {"SUBSTR -2,-1", modstring_substr, "HELLO", -2, -1, "L"},
        {"SUBSTR 0,INT_MIN", modstring_substr, "HELLO", 0, INT32_MIN, ""},
        {"SUBSTR past end", modstring_substr, "HELLO", 5, 1, ""},
        {"SUBSTR to end", modstring_substr_to_end, "HELLO", 2, 0, "LLO"},
        {"SUBSTR to end, negative", modstring_substr_to_end, "HELLO", -2, 0, "LO"},
        {"LPAD", modstring_lpad, "AB", 4, 0, "  AB"},
        {"RPAD", modstring_rpad, "AB", 4, 0, "AB  "},
        {"LPAD shorter width", modstring_lpad, "ABC", 2, 0, "ABC"},
    };
    // Negative positions in the SUBSTR cases count from the end of the text, and a negative last
    // position is itself left out. For "HELLO" with -2 and -1 the start is 5 - 2 = 3 and the end 5
    // - 1 = 4, which leaves the single "L" at index 3.
    for (const Case &c : cases) {
        int in = arg(c.in);
        int params[3] = {in, c.a, c.b};
        int out = c.f(nullptr, params);
        expect_result(out, c.out, c.name);
        // A native may hand back the id it was given. That id is then the result and rightly still
        // holds its reference, so the release check applies only to a different id.
        if (out != in) {
            EXPECT_FALSE(string_is_used(in)) << c.name << ": parameter not released";
        }
        string_discard(out);
    }
}

TEST_F(LibString, ValueToStringFunctions) {
    struct Case {
        const char *name;
        SysFunc f;
        int a, b;
        const char *out;
    } cases[] = {
        {"ITOA", modstring_itoa, -2147483647 - 1, 0, "-2147483648"},
        {"FTOA", modstring_ftoa, F(2.5f), 0, "2.5"},
        {"FTOA whole", modstring_ftoa, F(100.0f), 0, "100"},
        {"CHR", modstring_chr, 321, 0, "A"},
        {"CHR 0", modstring_chr, 0, 0, ""},
        {"CHR 256", modstring_chr, 256, 0, ""},
        {"CHR high byte", modstring_chr, 0xE9, 0, "\xE9"},
        {"FORMAT int", modstring_format_int, 1234567, 0, "1,234,567"},
        {"FORMAT negative int", modstring_format_int, -1234, 0, "-1,234"},
        {"FORMAT float", modstring_format_float, F(1234.5f), 0, "1,234.500000"},
        {"FORMAT float, 1 decimal", modstring_format_decimals, F(1234.5f), 1, "1,234.5"},
        {"FORMAT float, 0 decimals", modstring_format_decimals, F(999.75f), 0, "1,000"},
    };
    // CHR keeps the low byte: 321 is 256 + 65 and gives "A", while 256 leaves 0 and so an empty
    // text. Formatting 999.75 without decimals rounds to 1000 before the digits are grouped, hence
    // the comma in "1,000".
    for (const Case &c : cases) {
        int params[2] = {c.a, c.b};
        int out = c.f(nullptr, params);
        expect_result(out, c.out, c.name);
        string_discard(out);
    }
}

TEST_F(LibString, StringToNumberFunctions) {
    struct Case {
        const char *name;
        SysFunc f;
        const char *in;
        int out;
    } cases[] = {
        {"STRLEN", modstring_strlen, "HELLO", 5},
        {"STRLEN empty", modstring_strlen, "", 0},
        {"ATOI", modstring_atoi, "  -42xyz", -42},
        {"ATOI none", modstring_atoi, "abc", 0},
        {"ASC", modstring_asc, "A", 65},
        {"ASC unsigned", modstring_asc, "\xE9z", 0xE9},
        {"ASC empty", modstring_asc, "", 0},
        {"ATOF", modstring_atof, "2.75e1", F(27.5f)},
    };
    // The ATOF case compares float bits, not a number. The ASC case with byte 0xE9 expects 233,
    // where a signed char would give -23.
    for (const Case &c : cases) {
        int in = arg(c.in);
        int params[1] = {in};
        EXPECT_EQ(c.f(nullptr, params), c.out) << c.name;
        EXPECT_FALSE(string_is_used(in)) << c.name << ": parameter not released";
    }
}

TEST_F(LibString, FindAndCaseInsensitiveCompare) {
    struct Case {
        const char *text, *needle;
        // A negative start counts from the end: -2 in the six letters of "ABCABC" begins at index
        // 4, where the second "BC" stands.
        int start;  // INT32_MIN: the two-parameter FIND
        int out;
    } cases[] = {
        {"ABCABC", "BC", INT32_MIN, 1},
        {"ABCABC", "BC", -2, 4},
        {"ABCABC", "BC", 6, -1},
        {"ABCABC", "", 0, -1},
        {"ABC", "ABCD", 0, -1},
    };
    for (const Case &c : cases) {
        int s = arg(c.text), n = arg(c.needle);
        int params[3] = {s, n, c.start};
        // The marker value remains in the third slot for the two-parameter form as well, which
        // must find the first "BC" at 1 regardless.
        int got = c.start == INT32_MIN ? modstring_find(nullptr, params) : modstring_find_from(nullptr, params);
        EXPECT_EQ(got, c.out) << c.text << " / " << c.needle << " from " << c.start;
        EXPECT_FALSE(string_is_used(s));
        EXPECT_FALSE(string_is_used(n));
    }

    // The accented byte \xE9 compares equal to a plain "E", so accents as well as case are
    // ignored.
    int p[2] = {arg("h\xE9llo"), arg("HELLO")};
    EXPECT_EQ(modstring_strcasecmp(nullptr, p), 0);
    int q[2] = {arg("abc"), arg("ABD")};
    // Plain byte order would put "D" before "c"; the negative result shows that case is folded
    // first.
    EXPECT_LT(modstring_strcasecmp(nullptr, q), 0);
}

// Ids that hold no string (never used, freed, negative, beyond the pool)
// behave as empty texts and are never dereferenced.
TEST_F(LibString, IdsWithoutStringCountAsEmpty) {
    int freed = arg("gone");
    // This drops the only reference, so the id no longer holds a string when the loop uses it.
    string_discard(freed);
    for (int bad : {-5, 1 << 30, freed}) {
        int one[1] = {bad};
        EXPECT_EQ(modstring_strlen(nullptr, one), 0);
        EXPECT_EQ(modstring_atoi(nullptr, one), 0);
        EXPECT_EQ(modstring_asc(nullptr, one), 0);
        EXPECT_EQ(modstring_atof(nullptr, one), F(0.0f));
        int up = modstring_ucase(nullptr, one);
        expect_result(up, "", "UCASE of a bad id");
        int rev = modstring_strrev(nullptr, one);
        expect_result(rev, "", "STRREV of a bad id");
        int sub[3] = {bad, 0, 2};
        int piece = modstring_substr(nullptr, sub);
        expect_result(piece, "", "SUBSTR of a bad id");

        int find[3] = {arg("abc"), bad, 0};
        // The bad needle counts as empty, and an empty needle is not found anywhere, so the answer
        // is -1 and not 0.
        EXPECT_EQ(modstring_find(nullptr, find), -1);
        int cmp[2] = {bad, arg("a")};
        // Empty text sorts before "a", and below it equals a real empty string.
        EXPECT_LT(modstring_strcasecmp(nullptr, cmp), 0);
        int cmp_empty[2] = {bad, arg("")};
        EXPECT_EQ(modstring_strcasecmp(nullptr, cmp_empty), 0);
    }
}

}  // namespace
