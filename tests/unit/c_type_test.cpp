// Character classification, case maps and the code-page tables.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/c_type.h"

namespace {

// Compares the character tables and the bounded string compare from core/c_type.h with expected
// values written out by hand. The fixture calls init_c_type() before each test, so no test relies
// on another having filled the tables. Tests walk rows of inputs and expected results, and several
// add a loop over a whole range to catch entries that no row names. A deliberate change to a table
// therefore has to be matched in the rows and, for letters, in the total count.
class CharTables : public ::testing::Test {
protected:
    void SetUp() override { init_c_type(); }
};

TEST_F(CharTables, Classification) {
    // Tests running in one process call init_c_type() repeatedly, so the flag must read exactly 1
    // and not count the calls.
    EXPECT_EQ(c_type_initialized, 1);
    struct {
        uint8_t c, flags;
    } cases[] = {
        {'_', CTYPE_ALNUM | CTYPE_WORDFIRST},
        {'9', CTYPE_NUM | CTYPE_XNUM | CTYPE_ALNUM},
        {'0', CTYPE_NUM | CTYPE_XNUM | CTYPE_ALNUM},
        {'a', CTYPE_ALPHA | CTYPE_XNUM | CTYPE_ALNUM | CTYPE_WORDFIRST},
        {'F', CTYPE_ALPHA | CTYPE_XNUM | CTYPE_ALNUM | CTYPE_WORDFIRST},
        {'g', CTYPE_ALPHA | CTYPE_ALNUM | CTYPE_WORDFIRST},
        {'Z', CTYPE_ALPHA | CTYPE_ALNUM | CTYPE_WORDFIRST},
        {0xE9, CTYPE_ALPHA | CTYPE_ALNUM | CTYPE_WORDFIRST},  // é
        {0xD8, CTYPE_ALPHA | CTYPE_ALNUM | CTYPE_WORDFIRST},  // Ø
        {0xAA, CTYPE_ALPHA | CTYPE_ALNUM | CTYPE_WORDFIRST},  // ª
        {0xF8, 0},                                            // ø is not listed
        {0xDE, 0},                                            // Þ
        {' ', CTYPE_SPACE}, {'\t', CTYPE_SPACE}, {'\n', CTYPE_SPACE}, {'\r', CTYPE_SPACE},
        {'\v', 0}, {'-', 0}, {0, 0}, {'@', 0}, {'[', 0}, {'`', 0}, {'{', 0},
    };
    // Flags are compared for equality, so a surplus bit fails just like a missing one. The cast
    // makes a failure print the code as a number instead of a character.
    for (auto &c : cases) EXPECT_EQ(c_type[c.c], c.flags) << (int)c.c;
    int letters = 0;
    for (int c = 0; c < 256; c++) letters += ISALPHA(c) ? 1 : 0;
    // 52 is 26 letters in two cases, which leaves 59 for other bytes such as 0xE9, 0xD8 and 0xAA.
    EXPECT_EQ(letters, 52 + 59);
    EXPECT_TRUE(ISWORDFIRST('_'));
    EXPECT_FALSE(ISWORDFIRST('9'));
    EXPECT_TRUE(ISALNUM('9'));
}

TEST_F(CharTables, CaseMaps) {
    struct {
        uint8_t c, upper, lower;
    } cases[] = {
        {'a', 'A', 'a'},    {'Z', 'Z', 'z'},    {'5', '5', '5'},    {0xE9, 'E', 'e'},   // é
        {0xD1, 'N', 'n'},   {0xF1, 'N', 'n'},   {0xC1, 'A', 'a'},   {0xFD, 'Y', 'y'},   // Ñ ñ Á ý
        {0xE6, 0xC6, 0xC6}, {0xC6, 0xC6, 0xC6}, {0xC0, 0xC0, 0xC0}, {0xFF, 0xFF, 0xFF}, // æ Æ À ÿ
        {0xDA, 'U', 'u'},   {0xE5, 'A', 'a'},   {0xF5, 'O', 'o'},   {0xC7, 'C', 'c'},   // Ú å õ Ç
    };
    // Accents are dropped in both maps: 0xF1 gives 'N' and 'n'. 0xE6 and 0xC6 both give 0xC6 in
    // either map, so the lower-case map does not always yield a lower-case letter.
    for (auto &c : cases) {
        EXPECT_EQ(c_upper[c.c], c.upper) << (int)c.c;
        EXPECT_EQ(c_lower[c.c], c.lower) << (int)c.c;
    }
    // Only ASCII is covered here, and ISALPHA picks the bytes, so the loop also depends on the
    // classification table.
    for (int c = 0; c < 128; c++) {
        if (!ISALPHA(c)) {
            EXPECT_TRUE(c_upper[c] == c && c_lower[c] == c) << c;
        }
    }
}

TEST_F(CharTables, Cp850ToIso) {
    struct {
        uint8_t cp, iso;
    } cases[] = {
        {'A', 'A'},  {0x7F, 0x7F}, {0x80, 0xC7}, {0x82, 0xE9}, {0x9C, 0xA3}, {0xA5, 0xD1},
        {0xE1, 0xDF}, {0xFF, 0xA0}, {0xDD, 0xA6},
        // approximations of characters ISO-8859-1 lacks
        {0x9F, 0x83}, {0xB0, 0xA6}, {0xB3, 0xA6}, {0xDB, 0xA6}, {0xFE, 0xA6}, {0xC9, '+'},
        {0xC5, '+'}, {0xDA, '+'}, {0xC4, '-'}, {0xCD, '-'}, {0xD5, 'i'}, {0xDC, '_'},
        {0xDF, 0xAF}, {0xF2, '='},
    };
    // Several codes share a result, for example 0xB0, 0xB3, 0xDB, 0xDD and 0xFE all give 0xA6, so
    // this table cannot be undone code by code.
    for (auto &c : cases) EXPECT_EQ(cp850_to_iso88591[c.cp], c.iso) << std::hex << (int)c.cp;
}

TEST_F(CharTables, IsoToCp850InvertsThePublishedMapping) {
    EXPECT_EQ(iso88591_to_cp850[0xE9], 0x82);
    // Of the codes that become 0xA6, the reverse table has to pick 0xFE.
    EXPECT_EQ(iso88591_to_cp850[0xA6], 0xFE);
    EXPECT_EQ(iso88591_to_cp850[0x83], 0x9F);
    EXPECT_EQ(iso88591_to_cp850[0x80], 0x80);
    EXPECT_EQ(iso88591_to_cp850[0x9F], 0x9F);
    EXPECT_EQ(convert(0xD1), 0xA5);
    EXPECT_EQ(convert('x'), 'x');
    // The round trip starts from the ISO side because only that direction can hold: 0xB0 becomes
    // 0xA6, which comes back as 0xFE.
    for (int b = 0; b < 256; b++) {
        if (b >= 0x80 && b < 0xA0 && b != 0x83) continue;  // C1 controls keep their codes
        EXPECT_EQ(cp850_to_iso88591[iso88591_to_cp850[b]], b) << std::hex << b;
    }
}

TEST_F(CharTables, Cp850ToUnicode) {
    struct {
        uint8_t cp;
        uint16_t u;
    } cases[] = {
        {'A', 'A'}, {0x80, 0x00C7}, {0x82, 0x00E9}, {0xB0, 0x2591}, {0xC9, 0x2554},
        {0xD5, 0x0131}, {0xE1, 0x00DF}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
        // the entries that deliberately differ from the published table
        {0x7F, 0x00A9}, {0x91, 0x00C6}, {0x93, 0x00D4}, {0x94, 0x00D6}, {0x95, 0x00D2},
        {0x96, 0x00DB}, {0x97, 0x00D9}, {0x9B, 0x00D8}, {0x9F, 0x0191}, {0xA0, 0x00C1},
        {0xA1, 0x00CD}, {0xA3, 0x00DA}, {0xA6, 0x0041}, {0xA7, 0x004F}, {0xC6, 0x00C3},
        {0xD0, 0x00D0}, {0xD2, 0x00EA}, {0xE4, 0x00D5}, {0xE7, 0x00DE}, {0xEC, 0x00DD},
        {0xF2, 0x038A},
    };
    // Entries are single 16-bit values, such as 0x2554 for 0xC9, not UTF-8 byte sequences.
    for (auto &c : cases) EXPECT_EQ(cp850_to_utf8[c.cp], c.u) << std::hex << (int)c.cp;
    // Stops short of 0x7F, whose entry is 0x00A9.
    for (int c = 0; c < 0x7F; c++) EXPECT_EQ(cp850_to_utf8[c], c);
}

TEST_F(CharTables, StrncmpiIsCaseSensitiveAndBounded) {
    // The result is the difference of the first unequal characters, with the end of a string
    // counting as 0: "ab" against "abc" gives 0 - 'c'. Characters compare as signed, so 0xE9 is
    // -23 and the last row wants -23 - 101 = -124. A limit of 0 compares nothing and gives 0.
    struct {
        const char *a, *b;
        int n, want;
    } cases[] = {
        {"abc", "abc", 10, 0}, {"abc", "abd", 10, 'c' - 'd'}, {"abc", "abd", 2, 0},
        {"abc", "ABC", 3, 'a' - 'A'}, {"ab", "abc", 5, -'c'}, {"", "", 1, 0},
        {"x", "y", 0, 0}, {"\xE9", "e", 1, (signed char)0xE9 - 'e'},
    };
    for (auto &c : cases) EXPECT_EQ(orvex_strncmpi(c.a, c.b, c.n), c.want) << c.a << "/" << c.b;
}

} // namespace
