// The string pool: ids, reference counts, the static range of the image's
// constants, growth, the listing pass and every text operation.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/c_type.h"
#include "core/string_pool.h"
#include "files/file.h"

namespace {

// Exercises the global string pool through integer ids, checking texts, reference counts and the
// points at which ids are reused or the pool grows. Constants loaded from a file lie below a
// static boundary and survive any number of discards; later strings are counted and freed when
// their last reference goes. SetUp restarts the pool, so ids begin at 0 in each test and exact
// numbers can be expected. Many checks depend on the order in which earlier strings were created.
class StringPool : public ::testing::Test {
protected:
    void SetUp() override {
        string_init();
        init_c_type();
    }
    // Copies the text out, so the result stays valid if the pool later frees or moves the string.
    static std::string text(int id) { return string_get(id); }
    // Loads `constants` from a file laid out as: junk, offsets, junk, text.
    static void load(const std::vector<std::string> &constants, int extra_offset = -1) {
        std::string blob;
        std::vector<uint32_t> offsets;
        for (const std::string &c : constants) {
            offsets.push_back((uint32_t)blob.size());
            blob += c;
            blob += '\0';
        }
        // Adds a table entry with no text behind it, to imitate a damaged file.
        if (extra_offset >= 0) offsets.push_back((uint32_t)extra_offset);
        std::string path = ::testing::TempDir() + "string_pool_constants.bin";
        FILE *out = fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        // The junk before the table and between table and text makes a loader that ignores either
        // position read wrong data.
        fwrite("JUNK", 1, 4, out);
        fwrite(offsets.data(), 4, offsets.size(), out);
        fwrite("XY", 1, 2, out);
        fwrite(blob.data(), 1, blob.size(), out);
        fclose(out);
        FileHandle *f = file_open(path.c_str(), "rb0");
        ASSERT_NE(f, nullptr);
        // Arguments are the table's position, the text's position, the number of constants and the
        // text size. With two constants the table is at 4 and the text at 4 + 8 + 2 = 14.
        string_load(f, 4, 4 + 4 * (int)offsets.size() + 2, (int)offsets.size(), (int)blob.size());
        file_close(f);
        remove(path.c_str());
    }
};

// The dump callback has no parameter for user data, so its output gathers here; clear it before
// each dump.
std::string dumped;
void capture(const char *fmt, ...) {
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    // Output longer than 511 characters is cut, which is ample for the short texts dumped here.
    vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    dumped += line;
}

TEST_F(StringPool, FreshPoolShape) {
    EXPECT_EQ(string_capacity(), 1056);
    EXPECT_EQ(string_static_boundary(), 0);
    EXPECT_EQ(string_new("a"), 0);
    EXPECT_EQ(string_new("b"), 1);
    string_init();  // a second init starts over
    EXPECT_EQ(string_new("c"), 0);
    EXPECT_EQ(text(0), "c");
}

TEST_F(StringPool, ConstantsTakeTheFirstIdsAndAreStatic) {
    std::vector<std::string> constants;
    for (int i = 0; i < 10; i++) constants.push_back("const" + std::to_string(i));
    constants[3] = "";
    load(constants);
    for (int i = 0; i < 10; i++) EXPECT_EQ(text(i), constants[i]) << i;
    // The boundary is the id count plus 32, rounded down to a multiple of 32: 10 + 32 = 42 gives
    // 32. Ids 10 to 31 are left as a gap, and the next new string gets 32.
    EXPECT_EQ(string_static_boundary(), 32);
    EXPECT_EQ(string_new("dyn"), 32);
    for (int id = 0; id < 32; id++) {
        // One use against two discards would free a counted string; the constants must outlast it.
        string_use(id);
        string_discard(id);
        string_discard(id);
    }
    for (int i = 0; i < 10; i++) EXPECT_EQ(text(i), constants[i]) << i;
    EXPECT_EQ(string_is_used(5), 1);
    EXPECT_EQ(string_is_used(10), 0);  // the gap after the constants stays free
    string_concat(1, "+tail");         // a constant can be extended safely
    EXPECT_EQ(text(1), "const1+tail");
    // The constants' texts follow one another in the file, so extending number 1 in place could
    // overwrite number 2.
    EXPECT_EQ(text(2), "const2");
}

TEST_F(StringPool, ConstantsFollowEarlierStrings) {
    string_new("x");
    string_new("y");
    string_new("z");
    load({"p", "q"});
    // Ids 0 to 2 are taken, so the constants start at 3. The earlier strings then lie below the
    // boundary as well.
    EXPECT_EQ(text(3), "p");
    EXPECT_EQ(text(4), "q");
    EXPECT_EQ(string_static_boundary(), 32);  // (2 + 3 + 32) rounded down
}

TEST_F(StringPool, ManyConstantsGrowThePool) {
    std::vector<std::string> constants(2000, "k");
    load(constants);
    // 2000 constants don't fit in 1056 ids, so the capacity doubles. The boundary is 2032 rounded
    // down to 2016.
    EXPECT_EQ(string_capacity(), 2112);
    EXPECT_EQ(string_static_boundary(), 2016);
    EXPECT_EQ(string_new("d"), 2016);
}

TEST_F(StringPool, StaticRangeNeverExceedsCapacity) {
    load(std::vector<std::string>(1056, "k"));  // boundary 1088 > 1056 ids
    EXPECT_GE(string_capacity(), string_static_boundary());
    int id = string_new("d");
    EXPECT_GE(id, string_static_boundary());
    string_use(id);
    string_discard(id);
    // This shows that the new id is a counted one: in the static range the discard would have been
    // ignored and the string kept.
    EXPECT_EQ(string_is_used(id), 0);
}

TEST_F(StringPool, DamagedTableLoadsEmptyTexts) {
    load({"ok"}, 1 << 30);  // a second offset far outside the text
    EXPECT_EQ(text(0), "ok");
    EXPECT_EQ(text(1), "");
    string_load(nullptr, 0, 0, 5, 5);  // ignored
    EXPECT_EQ(string_static_boundary(), 32);
}

TEST_F(StringPool, ReferenceCounting) {
    int a = string_new("never used");
    // A new string starts with count 0, and only a drop from 1 to 0 frees it, so a stray discard
    // does no harm.
    string_discard(a);  // count 0 stays 0: not freed
    EXPECT_EQ(string_is_used(a), 1);
    EXPECT_EQ(text(a), "never used");

    int b = string_new("kept");
    string_use(b);
    string_use(b);
    EXPECT_EQ(string_refcount(b), 2);
    string_discard(b);
    EXPECT_EQ(text(b), "kept");
    string_discard(b);
    EXPECT_EQ(string_is_used(b), 0);
    EXPECT_EQ(text(b), "");        // a freed id reads as empty
    string_discard(b);             // free ids are ignored
    string_use(b);
    // A free id reports -1, and using it does not bring it back.
    EXPECT_EQ(string_refcount(b), -1);
    // 1056 is the first id past the initial capacity, the nearest bad value above the range.
    for (int bad : {-1, -100000, 1056, 1 << 30}) {
        EXPECT_EQ(text(bad), "");
        string_use(bad);
        string_discard(bad);
        EXPECT_EQ(string_concat(bad, "x"), bad);
    }
}

TEST_F(StringPool, FreedIdsAreFoundAfterTheHint) {
    std::vector<int> ids;
    for (int i = 0; i < 100; i++) {
        ids.push_back(string_new("s"));
        string_use(ids.back());
    }
    EXPECT_EQ(ids[99], 99);
    string_discard(40);
    EXPECT_EQ(string_new("next"), 100);  // the hint comes first
    // Takes ids 101 to 1055, which leaves 40 as the only free one.
    for (int i = 101; i < 1056; i++) string_use(string_new("fill"));
    EXPECT_EQ(string_new("reuse"), 40);  // full up to the end: scan from the start
    int grown = string_new("grow");
    // With no id free the pool doubles, and the first id of the new half is handed out.
    EXPECT_EQ(grown, 1056);
    EXPECT_EQ(string_capacity(), 2112);
    for (int i = 0; i < 3000; i++) string_new("more");
    // 1057 ids in use plus 3000 more make 4057, so the capacity doubles once more, from 2112 to
    // 4224.
    EXPECT_EQ(string_capacity(), 4224);
}

TEST_F(StringPool, DumpListsReferencedAndCollectsOrphans) {
    load({"hello"});
    string_use(0);
    int kept = string_new("kept");
    string_use(kept);
    int orphan = string_new("orphan");
    dumped.clear();
    // Dumping is not read-only: it also frees strings whose count is 0, so a string still needed
    // must be used before a dump.
    string_dump(capture);
    EXPECT_EQ(dumped,
              "[STRING] ---- Dumping MaxID=1056 strings ----\n"
              "[STRING]    0 [   1] STATIC: {hello}\n"
              "[STRING]   32 [   1]: {kept}\n"
              "[STRING] ---- Dumping Used=2 End ----\n");
    EXPECT_EQ(string_is_used(orphan), 0);
    EXPECT_EQ(string_is_used(kept), 1);
    string_dump(nullptr);  // to the log
}

TEST_F(StringPool, NewAddAndConcat) {
    EXPECT_EQ(text(string_newa("abcdef", 3)), "abc");
    EXPECT_EQ(text(string_newa("ab", 10)), "ab");
    // A negative length gives an empty string, and a length beyond the end stops at the
    // terminator.
    EXPECT_EQ(text(string_newa("ab", -1)), "");
    EXPECT_EQ(text(string_new(nullptr)), "");
    int a = string_new("foo"), b = string_new("bar");
    // Adding creates a new string and leaves both operands alone, while concatenating changes the
    // first string and returns its own id.
    EXPECT_EQ(text(string_add(a, b)), "foobar");
    EXPECT_EQ(string_concat(a, "baz"), a);
    EXPECT_EQ(text(a), "foobaz");
    // The source pointer is the string's own buffer, which may move or be overwritten as the text
    // grows.
    string_concat(a, string_get(a));  // appending a string to itself
    EXPECT_EQ(text(a), "foobazfoobaz");
}

TEST_F(StringPool, NumberConversions) {
    EXPECT_EQ(text(string_itoa(0)), "0");
    // Written as a subtraction because 2147483648 does not fit an int. Its magnitude has no
    // positive int either, so plain negation would overflow.
    EXPECT_EQ(text(string_itoa(-2147483647 - 1)), "-2147483648");
    EXPECT_EQ(text(string_itoa(2147483647)), "2147483647");
    EXPECT_EQ(text(string_uitoa(4294967295u)), "4294967295");
    EXPECT_EQ(text(string_ptoa(0xABCu)), "00000ABC");
    EXPECT_EQ(text(string_ptoa(0xDEADBEEFu)), "DEADBEEF");
    char buf[16];
    EXPECT_EQ(_string_ntoa(buf, -45), 3);
    EXPECT_STREQ(buf, "-45");
    EXPECT_EQ(_string_utoa(buf, 1234567890u), 10);
    EXPECT_STREQ(buf, "1234567890");
    EXPECT_EQ(_string_ptoa(buf, 1), buf);
    EXPECT_STREQ(buf, "00000001");

    // Trailing zeros and a bare point are dropped, values too small for the kept decimals become
    // 0, and the largest float is written out in all 39 digits, without an exponent.
    struct {
        float v;
        const char *want;
    } floats[] = {{2.5f, "2.5"}, {2.0f, "2"}, {0.0f, "0"}, {100.0f, "100"}, {0.5f, "0.5"},
                  {-1.25f, "-1.25"}, {1e-7f, "0"}, {3.4028235e38f,
                  "340282346638528859811704183484516925440"}};
    for (auto &c : floats) EXPECT_EQ(text(string_ftoa(c.v)), c.want) << c.v;
    EXPECT_EQ(text(string_ftoa(-3.4028235e38f)), "-340282346638528859811704183484516925440");
}

TEST_F(StringPool, Format) {
    // The sign must not count as a digit when grouping, or -123456 would begin with a separator
    // right after the minus. Negative decimals give printf's default of six.
    struct {
        double v;
        int decimals;
        char point, thousands;
        const char *want;
    } cases[] = {
        {1234567.891, 2, '.', ',', "1,234,567.89"},
        {-1234, 0, '.', ',', "-1,234"},
        {123, 0, '.', ',', "123"},
        {-123456, 1, ',', '.', "-123.456,0"},
        {1234.5, -1, '.', ',', "1,234.500000"},
        {1234567.0, 0, '.', 0, "1234567"},  // no separator character: none inserted
        {0.25, 3, '.', ',', "0.250"},
    };
    for (auto &c : cases)
        EXPECT_EQ(text(string_format(c.v, c.decimals, c.point, c.thousands)), c.want) << c.want;
    std::string big = text(string_format(1e300, 2, '.', ','));
    // The first digit stands alone and the other 300 form 100 groups, each with a separator before
    // it.
    EXPECT_EQ(big.size(), 301u + 100u + 3u);  // 301 digits, 100 separators, ".00"
    EXPECT_EQ(big.substr(0, 6), "1,000,");
    std::string precise = text(string_format(1.0, 200, '.', ','));
    EXPECT_EQ(precise.size(), 202u);
}

TEST_F(StringPool, SubstrFindChar) {
    int hello = string_new("HELLO");
    // A negative position counts from the end. A negative length names the last character to
    // include, also from the end: {1, -2} runs from index 1 to index 3, giving ELL. Starting
    // before the text gives an empty string.
    struct {
        int pos, n;
        const char *want;
    } pieces[] = {{1, 3, "ELL"}, {-2, -1, "LO"}, {1, -2, "ELL"}, {5, 1, ""}, {0, 100, "HELLO"},
                  {-9, 2, ""}, {0, -6, ""}, {4, -1, "O"}, {0, 0, ""}};
    for (auto &p : pieces)
        EXPECT_EQ(text(string_substr(hello, p.pos, p.n)), p.want) << p.pos << "," << p.n;

    int abc = string_new("ABCABC"), bc = string_new("BC"), empty = string_new("");
    // A negative start counts from the end too: -2 in six characters is index 4, where BC is
    // found. -7 lies before the text and finds nothing.
    struct {
        int start, want;
    } finds[] = {{-2, 4}, {0, 1}, {6, -1}, {2, 4}, {-6, 1}, {-7, -1}, {5, -1}};
    for (auto &f : finds) EXPECT_EQ(string_find(abc, bc, f.start), f.want) << f.start;
    EXPECT_EQ(string_find(abc, empty, 0), -1);

    int s = string_new("ABC\xE9");
    // Characters come back as signed values, so 0xE9 (233) reads as 233 - 256 = -23. Positions
    // outside the text give 0.
    struct {
        int pos, want;
    } chars[] = {{-1, -23}, {-2, 67}, {0, 65}, {-5, 0}, {4, 0}, {5, 0}, {1000, 0}};
    for (auto &c : chars) EXPECT_EQ(string_char(s, c.pos), c.want) << c.pos;
    EXPECT_EQ(string_char(string_new("ABC"), -1), 67);
    EXPECT_EQ(string_char(string_new("ABC"), -4), 0);
}

TEST_F(StringPool, CasePadStripCompare) {
    // The literal is split because `a` is a hex digit and would otherwise be read as part of the
    // \xD1 escape. Accented letters lose their accent as the case changes.
    EXPECT_EQ(text(string_ucase(string_new("\xD1" "and\xFA"))), "NANDU");  // Ñandú
    EXPECT_EQ(text(string_lcase(string_new("\xC1\xC9"))), "ae");            // ÁÉ
    EXPECT_EQ(text(string_ucase(string_new("mixed Case 123_"))), "MIXED CASE 123_");
    EXPECT_EQ(text(string_lcase(string_new("MIXED Case"))), "mixed case");

    int ab = string_new("AB");
    // A last argument of 0 pads on the left and 1 on the right; a width below the text's length
    // never cuts it.
    EXPECT_EQ(text(string_pad(ab, 4, 0)), "  AB");
    EXPECT_EQ(text(string_pad(ab, 4, 1)), "AB  ");
    EXPECT_EQ(text(string_pad(ab, 1, 0)), "AB");
    EXPECT_EQ(text(string_pad(ab, -5, 1)), "AB");

    EXPECT_EQ(text(string_strip(string_new(" \t\r\n a b \n"))), "a b");
    EXPECT_EQ(text(string_strip(string_new(" \t "))), "");

    int x = string_new("abc"), y = string_new("abd"), z = string_new("ABC");
    EXPECT_LT(string_comp(x, y), 0);
    EXPECT_GT(string_comp(y, x), 0);
    EXPECT_EQ(string_comp(x, string_new("abc")), 0);
    EXPECT_GT(string_comp(x, z), 0);
    EXPECT_EQ(string_casecmp(x, z), 0);
    // The result is the difference of the upper-cased characters at the first mismatch. When one
    // text ends first, its terminator counts as 0, so "ab" against "a" gives 'B'.
    EXPECT_EQ(string_casecmp(x, y), 'C' - 'D');
    EXPECT_EQ(string_casecmp(string_new("\xE9"), string_new("e")), 0);  // é ~ E
    EXPECT_EQ(string_casecmp(string_new("ab"), string_new("a")), 'B');
}

} // namespace
