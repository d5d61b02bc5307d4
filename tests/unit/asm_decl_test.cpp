// Declarations: layout, descriptors, initial values and string offsets of
// every type form; errors with their lines; variable paths; and the module
// tables' own declaration texts.
#include <gtest/gtest.h>

#include <cstring>

#include "core/sysproc.h"
#include "tools/image/assembler.h"
#include "tools/image/decl_parser.h"

using namespace orv;

namespace {

// Parses short declaration texts and checks the resulting block: variable descriptors, initial
// bytes and the offsets of string values. Parsed runs the parser once in its constructor and keeps
// the image, context, block and error together, so a test first checks ok and then reads the
// parts. Names, strings and structure layouts land in the image while bytes and descriptors land
// in the block, so most checks combine the two. The last test instead goes through the assembler,
// importing each module by name.
struct Parsed {
    ImageModel image;
    DeclContext ctx;
    ImageData block;
    DeclError err;
    bool ok = false;
    // ctx holds a pointer to this object's own image, so a copied Parsed would still refer to the
    // image of the object it was copied from.
    Parsed(const std::string &text, unsigned flags = 0) {
        ctx.image = &image;
        ok = decl_parse(text, ctx, block, flags, err);
    }
    // Names are stored in upper case, so a variable declared as "a" is looked up as "A". A miss
    // records a test failure and returns the first variable so the caller can go on; with an empty
    // block, at(0) throws instead.
    const VarDesc &var(const std::string &name) const {
        for (const VarDesc &v : block.vars)
            if (image.identifiers[v.id].name == name) return v;
        ADD_FAILURE() << "no variable " << name;
        return block.vars.at(0);
    }
    // Copies the bytes because variables are packed and a word may start at an odd offset, such as
    // 19.
    uint32_t word(uint32_t at) const {
        uint32_t w;
        memcpy(&w, block.bytes.data() + at, 4);
        return w;
    }
};

} // namespace

// The bracketed number in a declaration is the last index, so arr[9] has 10 elements and m[1][2]
// has counts 2 and 3. base[] reads from the outside in: cp[3] is an array of 4 pointers to CHAR.
TEST(Declarations, EveryTypeGetsItsSizeOffsetAndDescriptor) {
    Parsed p("int a; dword b; short c; word d; byte e; signed byte f; char g; float h; string i;"
             "int arr[9]; short m[1][2]; int pointer ptr; char pointer cp[3];");
    ASSERT_TRUE(p.ok) << p.err.message;
    struct Row {
        const char *name;
        uint32_t offset;
        uint8_t base0, base1, base2;
        uint32_t count0, count1;
    } rows[] = {
        {"A", 0, TYPE_INT, 0, 0, 0, 0},        {"B", 4, TYPE_DWORD, 0, 0, 0, 0},
        {"C", 8, TYPE_SHORT, 0, 0, 0, 0},      {"D", 10, TYPE_WORD, 0, 0, 0, 0},
        {"E", 12, TYPE_BYTE, 0, 0, 0, 0},      {"F", 13, TYPE_SBYTE, 0, 0, 0, 0},
        {"G", 14, TYPE_CHAR, 0, 0, 0, 0},      {"H", 15, TYPE_FLOAT, 0, 0, 0, 0},
        {"I", 19, TYPE_STRING, 0, 0, 0, 0},    {"ARR", 23, TYPE_ARRAY, TYPE_INT, 0, 10, 0},
        {"M", 63, TYPE_ARRAY, TYPE_ARRAY, TYPE_SHORT, 2, 3},
        {"PTR", 75, TYPE_POINTER, TYPE_INT, 0, 0, 0},
        {"CP", 79, TYPE_ARRAY, TYPE_POINTER, TYPE_CHAR, 4, 0},
    };
    for (const Row &r : rows) {
        const VarDesc &v = p.var(r.name);
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.offset, v.offset);
        EXPECT_EQ(r.base0, v.type.base[0]);
        EXPECT_EQ(r.base1, v.type.base[1]);
        EXPECT_EQ(r.base2, v.type.base[2]);
        EXPECT_EQ(r.count0, v.type.count[0]);
        EXPECT_EQ(r.count1, v.type.count[1]);
    }
    // No padding is added: cp starts at 79 and its four 4-byte pointers end at 95. The only string
    // offset is that of I, because pointers and CHAR data are not listed.
    EXPECT_EQ(95u, p.block.bytes.size());
    EXPECT_EQ(std::vector<uint32_t>{19}, p.block.strings);
}

TEST(Declarations, InitialValuesFillLeavesInMemoryOrder) {
    Parsed p("INT a = -3, big = 0xFFFFFFFF; BYTE b = 255; SIGNED BYTE sb = -128; SHORT s = -2;"
             "FLOAT f = 1.5, g = 2; STRING t = \"hi\", u[1] = (\"x\", \"hi\");"
             "INT grid[1][1] = ((1, 2), (3, 4)); CHAR name[5] = \"abc\", c = \"Z\";");
    ASSERT_TRUE(p.ok) << p.err.message;
    EXPECT_EQ((uint32_t)-3, p.word(p.var("A").offset));
    EXPECT_EQ(0xFFFFFFFFu, p.word(p.var("BIG").offset));
    EXPECT_EQ(255, p.block.bytes[p.var("B").offset]);
    EXPECT_EQ(0x80, p.block.bytes[p.var("SB").offset]);
    // -2 is 0xFFFE in 16 bits, stored low byte first.
    EXPECT_EQ(0xFE, p.block.bytes[p.var("S").offset]);
    EXPECT_EQ(0xFF, p.block.bytes[p.var("S").offset + 1]);
    float f, g;
    memcpy(&f, p.block.bytes.data() + p.var("F").offset, 4);
    memcpy(&g, p.block.bytes.data() + p.var("G").offset, 4);
    EXPECT_EQ(1.5f, f);
    EXPECT_EQ(2.0f, g);
    // Equal string values share one constant.
    uint32_t hi = p.word(p.var("T").offset);
    EXPECT_EQ("hi", p.image.strings[hi]);
    EXPECT_EQ("x", p.image.strings[p.word(p.var("U").offset)]);
    EXPECT_EQ(hi, p.word(p.var("U").offset + 4));
    // Only "hi" and "x" became constants; the texts given to the CHAR variables are copied into
    // the block itself.
    EXPECT_EQ(2u, p.image.strings.size());
    uint32_t grid = p.var("GRID").offset;
    // Nested parentheses follow the dimensions, with the last index moving fastest, so the four
    // words read 1, 2, 3, 4.
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(i + 1, p.word(grid + 4 * i));
    const uint8_t *name = p.block.bytes.data() + p.var("NAME").offset;
    // name[5] holds six characters, and those after "abc" are filled with zeros.
    EXPECT_EQ(0, memcmp(name, "abc\0\0\0", 6));
    EXPECT_EQ('Z', p.block.bytes[p.var("C").offset]);
}

TEST(Declarations, StructuresArraysOfThemAndNamedTypes) {
    Parsed p("TYPE point INT x = 1; STRING label = \"p\"; END\n"
             "STRUCT mouse INT x = 99999, y = 99999; END\n"
             "STRUCT scroll[2] INT x0 = 7; STRUCT camera STRING id; END END\n"
             "point here, path[1];\n"
             "point pointer pp;\n");
    ASSERT_TRUE(p.ok) << p.err.message;
    const VarDesc &mouse = p.var("MOUSE");
    EXPECT_EQ(TYPE_STRUCT, mouse.type.base[0]);
    // Stops the test here if the index is bad, since the next line uses it to subscript varspaces.
    ASSERT_LT(mouse.type.varspace, p.image.varspaces.size());
    EXPECT_EQ(2u, p.image.varspaces[mouse.type.varspace].size());
    EXPECT_EQ(99999u, p.word(mouse.offset + 4));

    // A structure array: three elements of 8 bytes; member defaults in each.
    const VarDesc &scroll = p.var("SCROLL");
    EXPECT_EQ(TYPE_ARRAY, scroll.type.base[0]);
    EXPECT_EQ(3u, scroll.type.count[0]);
    EXPECT_EQ(TYPE_STRUCT, scroll.type.base[1]);
    EXPECT_EQ(24u, type_size(scroll.type, p.image.varspaces));
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(7u, p.word(scroll.offset + 8 * i));

    // Variables of a named type share its varspace and start with its defaults.
    const VarDesc &here = p.var("HERE"), &path = p.var("PATH");
    EXPECT_EQ(here.type.varspace, path.type.varspace);
    EXPECT_EQ(1u, p.word(here.offset));
    // A point takes 8 bytes, an INT and then a STRING, so path.offset + 8 + 4 is path[1].label.
    // This shows that the defaults reach later elements too.
    EXPECT_EQ("p", p.image.strings[p.word(path.offset + 8 + 4)]);
    const VarDesc &pp = p.var("PP");
    EXPECT_EQ(TYPE_POINTER, pp.type.base[0]);
    EXPECT_EQ(TYPE_STRUCT, pp.type.base[1]);
    EXPECT_EQ(here.type.varspace, pp.type.varspace);

    // Every STRING leaf is listed: 3 camera ids, here.label, 2 path labels.
    std::vector<uint32_t> want = {scroll.offset + 4, scroll.offset + 12, scroll.offset + 20,
                                  here.offset + 4, path.offset + 4, path.offset + 12};
    EXPECT_EQ(want, p.block.strings);

    uint32_t off;
    TypeDesc t;
    std::string err;
    // Index 2 skips two 8-byte elements and camera.id lies 4 bytes into the third: 2 * 8 + 4 = 20.
    ASSERT_TRUE(decl_resolve_path(p.image, p.block, "scroll[2].camera.id", off, t, err)) << err;
    EXPECT_EQ(scroll.offset + 20, off);
    EXPECT_EQ(TYPE_STRING, t.base[0]);
    ASSERT_TRUE(decl_resolve_path(p.image, p.block, "Mouse.Y", off, t, err)) << err;
    EXPECT_EQ(mouse.offset + 4, off);
    // The declared bound 2 is the last valid index, so 3 is the first one refused.
    EXPECT_FALSE(decl_resolve_path(p.image, p.block, "scroll[3].x0", off, t, err));
    EXPECT_NE(std::string::npos, err.find("out of range"));
    EXPECT_FALSE(decl_resolve_path(p.image, p.block, "mouse.z", off, t, err));
    EXPECT_FALSE(decl_resolve_path(p.image, p.block, "nothing", off, t, err));
}

TEST(Declarations, ErrorsNameTheLine) {
    struct Case {
        const char *text;
        int line;
        const char *message;
    } cases[] = {
        {"INT a;\nFOO b;", 2, "unknown type 'FOO'"},
        {"INT a\nINT b;", 2, "expected ';'"},
        {"INT a[1] = (1, 2, 3);", 1, "too many initial values"},
        {"BYTE b = 256;", 1, "256 does not fit in BYTE"},
        {"SHORT s = -40000;", 1, "does not fit in SHORT"},
        {"INT a;\n\nINT a;", 3, "'A' is already declared"},
        {"INT a = \"x\";", 1, "a string value needs a STRING or CHAR variable"},
        {"STRING s = 3;", 1, "a STRING needs a string value"},
        {"STRUCT s INT a;", 1, "missing END of structure"},
        {"TYPE t INT a; END TYPE t INT b; END", 1, "type 'T' is already declared"},
        {"CHAR c[2] = \"long\";", 1, "string longer than its CHAR array"},
        {"INT x = \"unterminated;", 1, "unterminated string"},
        {"INT m[1][1][1][1][1][1][1][1];", 1, "too many array dimensions"},
        {"size 4;", 1, "unknown type 'size'"}, // raw statements only when asked for
    };
    for (const Case &c : cases) {
        Parsed p(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(c.line, p.err.line);
        // Looks for a part of the message, so the parser may put more text around it.
        EXPECT_NE(std::string::npos, p.err.message.find(c.message)) << p.err.message;
    }
}

// Module texts may declare a variable another module declares too: the same
// shape is the same variable, another shape is an error.
TEST(Declarations, ModuleRedeclarationsMerge) {
    // The two s structures name their member x and y, yet they merge: the comparison goes by
    // types, not member names. One INT and one 4-byte structure leave 8 bytes.
    Parsed same("INT a = 1; STRUCT s INT x; END INT a = 1; STRUCT s INT y; END", DECL_MERGE);
    ASSERT_TRUE(same.ok) << same.err.message;
    EXPECT_EQ(2u, same.block.vars.size());
    EXPECT_EQ(8u, same.block.bytes.size());
    Parsed other("INT a; SHORT a;", DECL_MERGE);
    EXPECT_FALSE(other.ok);
    EXPECT_EQ("'A' is already declared", other.err.message);
}

// Raw statements set the parts of a block directly. ARRAY(2) gives the element count, unlike the
// last index in brackets, and #9 gives an identifier number without a name. RAW lists eight base
// codes, eight counts and a varspace number. The string offsets keep their written order, 8 before
// 4, and bytes takes pairs of hex digits.
TEST(Declarations, RawStatementsDescribeABlockLiterally) {
    Parsed p("size 12; var X INT @0; var #9 ARRAY(2) SHORT @4 reserved 5;"
             "var \"odd name\" RAW(1,2,3,4,5,6,7,8; 0,1,2,3,4,5,6,7; 9) @8;"
             "strings 8, 4; bytes @2 \"0a0b\";",
             DECL_RAW);
    ASSERT_TRUE(p.ok) << p.err.message;
    ASSERT_EQ(3u, p.block.vars.size());
    EXPECT_EQ(12u, p.block.bytes.size());
    EXPECT_EQ(9u, p.block.vars[1].id);
    EXPECT_EQ(5u, p.block.vars[1].reserved);
    EXPECT_EQ("odd name", p.image.identifiers[p.block.vars[2].id].name);
    EXPECT_EQ(8, p.block.vars[2].type.base[7]);
    EXPECT_EQ(9u, p.block.vars[2].type.varspace);
    EXPECT_EQ((std::vector<uint32_t>{8, 4}), p.block.strings);
    EXPECT_EQ(0x0a, p.block.bytes[2]);
    // The chunk form reads back every descriptor it prints.
    for (const VarDesc &v : p.block.vars) {
        // The block has size 0 although X is placed in it, so raw variables need not fit the
        // stated size. That lets a descriptor be read back without working out how large it is.
        Parsed again("size 0; var X " + decl_type_text(v.type) + " @0;", DECL_RAW);
        ASSERT_TRUE(again.ok) << again.err.message;
        EXPECT_EQ(0, memcmp(&v.type, &again.block.vars[0].type, sizeof v.type));
    }
    // Two bytes starting at offset 1 would end at 3, past the block's size of 2.
    Parsed beyond("size 2; bytes @1 \"0102\";", DECL_RAW);
    EXPECT_FALSE(beyond.ok);
}

// Every module's declaration texts lay out without error when the module is
// imported (with its dependencies, as a program would import it).
TEST(Declarations, EveryModuleTextParses) {
    int modules = 0;
    // The table ends with a record whose name is null.
    for (const ModuleRecord *m = symbol_list; m->name; m++, modules++) {
        std::string name = m->name;
        // A name without the suffix stays whole, because find then gives npos and substr takes
        // everything.
        name = name.substr(0, name.find(".fakelib"));
        ImageModel image;
        std::vector<std::string> errors;
        assemble(".import " + name + "\n", name + "_import.oasm", {}, image, errors);
        EXPECT_TRUE(errors.empty()) << name << ": " << (errors.empty() ? "" : errors[0]);
    }
    // An exact count keeps the loop from passing on an empty or shortened table; it has to change
    // whenever a module is added or removed.
    EXPECT_EQ(45, modules);
}
