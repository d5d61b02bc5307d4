// The fixup binder resolves identifier / [index] / .member paths against the
// image's descriptors and leaves every path it cannot follow unbound.
#include <gtest/gtest.h>

#include <vector>

#include "sysproc_test_support.h"

using namespace sysproc_test;
using orv::type_array;
using orv::type_simple;
using orv::type_struct;
using orv::var_desc;

namespace {

// Builds a tiny program image in memory and checks which address, element size and element count
// the binder derives from a textual path. The fixture fills the vectors and points the global dcb
// at them, then each test passes a path and a variable list to bind and inspects the returned
// fixup. Offsets, sizes and struct numbers in the tables depend on one another, so changing one
// variable shifts the expected values of those behind it. The core is reset before and after each
// test because dcb is shared global state.
enum Id : uint32_t { A = 100, MOUSE, X, Y, Z, SCROLL, CAMERA, NAME, TIMER, GRID, RESERVED, SAVED, ODD, NOTHERE };

// Wraps t from the innermost dimension outwards. For {2, 3} it first makes an array of 3, then an
// array of 2 around it, so the 2 ends up outermost.
TypeDesc array_of(TypeDesc t, std::initializer_list<uint32_t> counts) {
    // Outer count first: array_of(INT, {2, 3}) is INT[2][3].
    std::vector<uint32_t> c(counts);
    for (auto it = c.rbegin(); it != c.rend(); ++it) EXPECT_TRUE(type_array(t, *it));
    return t;
}

// Identifiers, structure members and variables of a small program:
//   INT a; STRUCT mouse {x, y, z}; STRUCT scroll[9] {x, camera, STRING name};
//   INT timer[9]; INT grid[1][2]; STRUCT odd {x; <invalid type>; y};
//   local STRUCT _render_reserved_ {a; STRUCT _saved_ {x, y}} at offset 44.
class SysprocFixup : public testing::Test {
protected:
    // dcb keeps raw pointers into ids and spaces, and spaces into the inner vectors of members, so
    // none of these may grow or move once SetUp has run.
    std::vector<Identifier> ids;
    std::vector<std::vector<VarDesc>> members;
    std::vector<VarSpace> spaces;
    std::vector<VarDesc> globals, locals;

    void SetUp() override {
        fresh_core();
        // Names are stored in upper case while the test paths are lower or mixed case, so these
        // tests also cover case folding in the lookup.
        const std::pair<const char *, uint32_t> names[] = {
            {"A", A}, {"MOUSE", MOUSE}, {"X", X}, {"Y", Y}, {"Z", Z}, {"SCROLL", SCROLL},
            {"CAMERA", CAMERA}, {"NAME", NAME}, {"TIMER", TIMER}, {"GRID", GRID},
            {"_RENDER_RESERVED_", RESERVED}, {"_SAVED_", SAVED}, {"ODD", ODD}, {"NOTHERE", NOTHERE}};
        for (auto &[name, code] : names) {
            Identifier id{};
            strcpy(id.name, name);
            id.code = code;
            ids.push_back(id);
        }
        const TypeDesc i = type_simple(TYPE_INT);
        TypeDesc bad = type_simple(TYPE_INT);
        // Overwrites the base code of an INT to get the invalid type used by member Z of odd.
        bad.base[0] = 7;
        // The position in this list is the number given to type_struct, so reordering entries
        // changes the meaning of the variables below. Member offsets count from the start of their
        // own struct.
        members = {
            {var_desc(i, X, 0), var_desc(i, Y, 4), var_desc(i, Z, 8)},                          // 0 mouse
            {var_desc(i, X, 0), var_desc(i, CAMERA, 4), var_desc(type_simple(TYPE_STRING), NAME, 8)},  // 1 scroll
            {var_desc(i, X, 0), var_desc(i, Y, 4)},                                             // 2 _saved_
            {var_desc(i, A, 0), var_desc(type_struct(2), SAVED, 4)},                            // 3 reserved
            {var_desc(i, X, 0), var_desc(bad, Z, 4), var_desc(i, Y, 4)},                        // 4 odd
        };
        for (auto &m : members) spaces.push_back({(int)m.size(), m.data()});
        // Offsets are packed without gaps: scroll starts at 16 and takes 10 * 12 = 120 bytes, so
        // timer starts at 136; timer takes 40, so grid starts at 176, and its 2 * 3 * 4 = 24 bytes
        // put odd at 200.
        globals = {
            var_desc(i, A, 0),
            var_desc(type_struct(0), MOUSE, 4),
            var_desc(array_of(type_struct(1), {10}), SCROLL, 16),
            var_desc(array_of(i, {10}), TIMER, 136),
            var_desc(array_of(i, {2, 3}), GRID, 176),
            var_desc(type_struct(4), ODD, 200),
        };
        locals = {var_desc(type_struct(3), RESERVED, 44)};
        dcb.id = ids.data();
        dcb.data.identifier_count = (uint32_t)ids.size();
        dcb.varspace = spaces.data();
        dcb.data.varspace_count = (uint32_t)spaces.size();
    }
    void TearDown() override { fresh_core(); }

    DlVarFixup bind(const char *path, std::vector<VarDesc> &vars, int base) {
        // The starting values differ from both bound and unbound results, so a field the binder
        // fails to write makes the test fail.
        DlVarFixup f{path, 123, 456, 789};
        sysproc_bind_fixup(&f, vars.data(), (int)vars.size(), base);
        return f;
    }
};

// Size is that of one element at the level where the path stops. For grid that is a row of 3 INTs,
// 12 bytes, twice; grid[1] moves on by 12 to 1188 and leaves 3 elements of 4 bytes.
TEST_F(SysprocFixup, PathsResolveToAddressElementSizeAndCount) {
    // The odd spellings pin down leniency: spaces between tokens, a missing closing bracket and
    // trailing words after a complete path do not prevent binding.
    const struct { const char *path; int data, size, elements; } cases[] = {
        {"a", 1000, 4, 1},
        {"mouse", 1004, 12, 1},
        {"mouse.x", 1004, 4, 1},
        {"mouse.z", 1012, 4, 1},
        {" Mouse . Y ", 1008, 4, 1},
        {"scroll", 1016, 12, 10},
        {"scroll[9]", 1016 + 9 * 12, 12, 1},
        {"scroll[3].camera", 1016 + 36 + 4, 4, 1},
        {"timer", 1136, 4, 10},
        {"timer[9]", 1136 + 36, 4, 1},
        {"timer[4", 1136 + 16, 4, 1},
        {"grid", 1176, 12, 2},
        {"grid[1]", 1188, 4, 3},
        {"grid[1][2]", 1196, 4, 1},
        {"grid [ 1 ] [ 2 ]", 1196, 4, 1},
        {"timer junk", 1136, 4, 10},
        {"odd", 1200, 8, 1},  // the invalid member counts 0 bytes
    };
    for (const auto &c : cases) {
        const DlVarFixup f = bind(c.path, globals, 1000);
        EXPECT_EQ(f.data, c.data) << c.path;
        EXPECT_EQ(f.size, c.size) << c.path;
        EXPECT_EQ(f.elements, c.elements) << c.path;
    }
}

// With base 0 the result is a plain offset: 44 for the outer struct, 4 to skip a, 4 to skip x.
TEST_F(SysprocFixup, LocalPathsGiveOffsetsIntoLocalData) {
    const DlVarFixup f = bind("_render_reserved_._saved_.y", locals, 0);
    EXPECT_EQ(f.data, 44 + 4 + 4);
    EXPECT_EQ(f.size, 4);
    EXPECT_EQ(f.elements, 1);
    EXPECT_EQ(bind("_render_reserved_._saved_", locals, 0).size, 8);
}

TEST_F(SysprocFixup, PathsThatCannotBeFollowedStayUnbound) {
    // "nothere" has an identifier but no variable, while "unknown" lacks even the identifier.
    // "mouse.camera" names a member of another struct, and "scroll.x" skips the index an array
    // needs first. Index 10 of timer and 2 of grid are one past the end.
    const char *paths[] = {
        "",            "unknown",     "nothere",    "3",         "[",
        "timer[10]",   "timer[-1]",   "timer[x]",   "timer[",    "a[0]",
        "a.x",         "mouse.",      "mouse.camera", "mouse[0]", "scroll.x",
        "scroll[10].x", "scroll[1].nothere", "scroll[1].x.y", "grid[2]", "grid[1][3]",
        "_render_reserved_",  // a local name looked up among the globals
    };
    for (const char *p : paths) {
        const DlVarFixup f = bind(p, globals, 1000);
        EXPECT_EQ(f.data, 0) << p;
        EXPECT_EQ(f.size, -1) << p;
        EXPECT_EQ(f.elements, -1) << p;
    }
}

// A count of 0 is still a successful binding: the address and the SHORT's 2 bytes are reported,
// unlike the -1 of an unbound path.
TEST_F(SysprocFixup, EmptyArrayReportsTheElementSize) {
    std::vector<VarDesc> v = {var_desc(array_of(type_simple(TYPE_SHORT), {0}), A, 8)};
    const DlVarFixup f = bind("a", v, 0);
    EXPECT_EQ(f.data, 8);
    EXPECT_EQ(f.elements, 0);
    EXPECT_EQ(f.size, 2);
}

}  // namespace
