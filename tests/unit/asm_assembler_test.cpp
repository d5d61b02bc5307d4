// The assembler: reserved layout, module layout, instruction encoding by
// operand kind, system-function references, debug information, embedded
// files, and its error messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/opcodes.h"
#include "core/sysproc.h"
#include "tools/image/asm_modules.h"
#include "tools/image/assembler.h"
#include "tools/image/decl_parser.h"

using namespace orv;

namespace {

// Assembles short source texts and compares the resulting image, or the reported errors, with
// expected values. Constructing an Assembled runs the assembler at once and keeps its image,
// errors and success flag; tests of valid input assert that flag before they look at the image.
// Variables are located by path through offset(), while code is compared as 32-bit words, which
// pins down opcodes, operands and jump targets together.
struct Assembled {
    ImageModel image;
    std::vector<std::string> errors;
    bool ok;
    explicit Assembled(const std::string &text, AsmOptions options = {}) {
        ok = assemble(text, "t.oasm", options, image, errors);
    }
    const ImageProcess &proc(size_t i = 0) const { return image.processes.at(i); }
    uint32_t offset(const ImageData &block, const std::string &path) const {
        // The odd start value makes a failed lookup stand out. The check is EXPECT because gtest's
        // ASSERT macros cannot be used in a function that returns a value.
        uint32_t off = ~0u;
        TypeDesc t;
        std::string err;
        EXPECT_TRUE(decl_resolve_path(image, block, path, off, t, err)) << err;
        return off;
    }
};

// Gives an empty text when there are no errors, so it can be streamed into any assertion.
std::string first_error(const Assembled &a) { return a.errors.empty() ? "" : a.errors[0]; }

// A module whose globals text is not empty (the module tables are filled by
// another part of the project; the test adapts to what is there).
const ModuleRecord *module_with_globals() {
    // The table ends at a record whose name is null.
    for (const ModuleRecord *m = symbol_list; m->name; m++)
        if (m->globals_def && *m->globals_def) return m;
    return nullptr;
}

} // namespace

TEST(Assembler, ReservedLayoutComesFirst) {
    Assembled a(".globals\n INT score;\n.end\n.locals\n INT graph;\n.end\n");
    ASSERT_TRUE(a.ok) << first_error(a);
    EXPECT_EQ("", a.image.strings.at(0));
    EXPECT_EQ(0u, a.offset(a.image.globals, "argc"));
    EXPECT_EQ(4u, a.offset(a.image.globals, "argv[0]"));
    // argv[32] is the last of 33 elements: 4 + 32 * 4 = 132, which puts os_id at 136 and the first
    // program variable at 140.
    EXPECT_EQ(132u, a.offset(a.image.globals, "argv[32]"));
    EXPECT_EQ(136u, a.offset(a.image.globals, "os_id"));
    EXPECT_EQ(140u, a.offset(a.image.globals, "score"));
    const char *locals[] = {"id", "reserved.process_type", "reserved.frame_share", "reserved.status",
                            "reserved.prev_status", "reserved.sorted_priority", "father", "son",
                            "smallbro", "bigbro", "priority", "graph"};
    // Each of these locals takes one 4-byte word, so the eleven reserved ones fill bytes 0 to 43
    // and the declared graph lands at 44.
    for (uint32_t i = 0; i < 12; i++) EXPECT_EQ(4 * i, a.offset(a.image.locals, locals[i])) << locals[i];
    // The global block has no string table; locals have none here.
    EXPECT_TRUE(a.image.locals.strings.empty());
}

TEST(Assembler, ImportedModulesLayOutTheirVariablesAfterTheReservedOnes) {
    const ModuleRecord *m = module_with_globals();
    if (!m) GTEST_SKIP() << "no module declares globals yet";
    std::string name = m->name;
    // .import takes the name without this suffix. When the suffix is absent, find gives npos and
    // substr keeps the whole name.
    name = name.substr(0, name.find(".fakelib"));
    Assembled a(".import " + name + "\n.globals\n INT mine;\n.end\n");
    ASSERT_TRUE(a.ok) << first_error(a);
    // Dependencies first, the module last, each once.
    std::vector<std::string> want = asm_module_closure({name});
    EXPECT_EQ(want, a.image.imports);
    uint32_t mine = a.offset(a.image.globals, "mine");
    EXPECT_GT(mine, 136u);
    // The program's INT is the last thing in the block: nothing may follow its four bytes.
    EXPECT_EQ(mine + 4, a.image.globals.bytes.size());
    // Every module variable lies between the reserved words and the program's.
    for (const VarDesc &v : a.image.globals.vars) {
        // Leaves out the reserved words, which end with os_id at 136, and the program's own
        // variable.
        if (v.offset != mine && v.offset > 136) {
            EXPECT_LT(v.offset, mine);
        }
    }
}

TEST(Assembler, ModuleClosurePutsDependenciesFirstAndCutsCycles) {
    // libfont and mod_map depend on each other.
    std::vector<std::string> order = asm_module_closure({"mod_map"});
    ASSERT_FALSE(order.empty());
    EXPECT_EQ("mod_map", order.back());
    // A name that is not in the list gets order.size() as its position, so a missing name on the
    // left of the comparisons below makes them fail.
    auto pos = [&](const char *n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    EXPECT_LT(pos("libgrbase"), pos("libvideo"));
    EXPECT_LT(pos("libfont"), pos("mod_map"));
    // A set drops duplicates, so equal sizes mean that no module is listed twice.
    EXPECT_EQ(order.size(), std::set<std::string>(order.begin(), order.end()).size());
}

TEST(Assembler, InstructionsAndOperandKinds) {
    Assembled a(R"(.import mod_say
.globals
    STRUCT mouse INT x, y; END
.end
.process MAIN
.private
    INT i;
    STRING s;
.end
.public
    INT hp;
.end
.onexit done
top: push 5
    push -1
    push 1.5
    push.string "hi"
    push.string "hi"
    add.string
    get_global mouse.y
    get_local.byte reserved.status
    private s
    get_public hp
    lt.unsigned
    jfalse top
    jump done
    call helper
    type main
    syscall SAY "S"
    sysproc SAY
    sentence 3:7
    int2str 0
    dec 2
    .word 0x12345, 7
done: end
.end
.process helper
    get_remote_public MAIN.hp
    return
.end
)");
    ASSERT_TRUE(a.ok) << first_error(a);
    // Both push.string "hi" lines are checked against this one index, so equal literals must share
    // an entry in the string table.
    uint32_t hi = 0;
    for (size_t i = 0; i < a.image.strings.size(); i++)
        if (a.image.strings[i] == "hi") hi = (uint32_t)i;
    // A float operand is stored as its raw bits, not converted to an integer; memcpy gets those
    // bits without breaking aliasing rules.
    float f = 1.5f;
    uint32_t fbits;
    memcpy(&fbits, &f, 4);
    uint32_t mouse_y = a.offset(a.image.globals, "mouse.y");
    // Jump operands count words from the start of the process, not instructions. `top` is word 0;
    // the words before `done` number 40, so `jump done` holds 40. `sentence 3:7` packs to 3 << 20
    // | 7 = 3145735. The operand of `private s` is 4 because INT i comes first, and `call helper`
    // gives 1 although helper is defined later in the text.
    std::vector<uint32_t> want = {
        MN_PUSH, 5, MN_PUSH, 0xFFFFFFFF, MN_PUSH, fbits, MN_PUSH | MOD_STRING, hi,
        MN_PUSH | MOD_STRING, hi, MN_ADD | MOD_STRING, MN_GET_GLOBAL, mouse_y,
        MN_GET_LOCAL | MOD_BYTE, 12, MN_PRIVATE, 4, MN_GET_PUBLIC, 0, MN_LT | MOD_UNSIGNED,
        MN_JFALSE, 0, MN_JUMP, 40, MN_CALL, 1, MN_TYPE, 0, MN_SYSCALL, 0, MN_SYSPROC, 0,
        MN_SENTENCE, 3u << 20 | 7, MN_INT2STR, 0, MN_DEC, 2, 0x12345, 7, MN_END,
    };
    EXPECT_EQ(want, a.proc(0).code);
    // .onexit names a label and is stored as the same word index that a jump to it would use.
    EXPECT_EQ(40u, a.proc(0).exit_entry);
    // The operand is hp's offset in MAIN's public block, 0 as its first variable; the process name
    // adds no word of its own.
    EXPECT_EQ((std::vector<uint32_t>{MN_GET_REMOTE_PUBLIC, 0, MN_RETURN}), a.proc(1).code);
    EXPECT_EQ(std::vector<uint32_t>{4}, a.proc(0).privates.strings);
    // One reference per name and signature, return type from the module table.
    ASSERT_EQ(1u, a.image.sysprocs.size());
    EXPECT_EQ("S", a.image.sysprocs[0].signature);
    EXPECT_EQ(0u, a.image.sysprocs[0].code);
    EXPECT_EQ("SAY", a.image.identifiers[a.image.sysprocs[0].id].name);
}

TEST(Assembler, FunctionsParametersAndCallCodesInOrderOfFirstUse) {
    Assembled a(R"(.import mod_say
.function add(INT a, STRING b, FLOAT c)
    syscall SAY_FAST "S"
    syscall SAY "S"
    syscall SAY_FAST "S"
    return
.end
)");
    ASSERT_TRUE(a.ok) << first_error(a);
    const ImageProcess &p = a.proc();
    // .function differs from .process in setting this flag.
    EXPECT_EQ(PROC_FLAG_WAIT_RETURN, p.flags);
    EXPECT_EQ(3u, p.params);
    // Three parameters of 4 bytes open the private block, so STRING b sits at offset 4 and must be
    // listed as a string.
    EXPECT_EQ(12u, p.privates.bytes.size());
    EXPECT_EQ(std::vector<uint32_t>{4}, p.privates.strings);
    ASSERT_EQ(2u, a.image.sysprocs.size());
    EXPECT_EQ("SAY_FAST", a.image.identifiers[a.image.sysprocs[0].id].name);
    // References are numbered at first use: SAY_FAST gets 0, SAY gets 1, and the repeated SAY_FAST
    // goes back to 0.
    EXPECT_EQ((std::vector<uint32_t>{MN_SYSCALL, 0, MN_SYSCALL, 1, MN_SYSCALL, 0, MN_RETURN}), p.code);
}

TEST(Assembler, TypedescPlacesTheDescriptorInGlobalData) {
    Assembled a(R"(.globals
    INT score;
    SHORT table[4];
.end
.process MAIN
    global table
    typedesc table
    typedesc score
    typedesc table
.end
)");
    ASSERT_TRUE(a.ok) << first_error(a);
    const std::vector<uint32_t> &c = a.proc().code;
    // `global table` takes 2 words and each typedesc 4, so 2 + 3 * 4 = 14. The descriptor
    // addresses are at c[3], c[7] and c[11].
    ASSERT_EQ(14u, c.size());
    EXPECT_EQ(MN_GLOBAL, c[2]);
    EXPECT_EQ(MN_PUSH, c[4]);
    EXPECT_EQ(1u, c[5]);
    EXPECT_EQ(c[3], c[11]); // one copy per distinct descriptor
    EXPECT_NE(c[3], c[7]);
    TypeDesc placed;
    // Stops the test before memcpy could read past the end of the global data.
    ASSERT_LE(c[3] + sizeof placed, a.image.globals.bytes.size());
    memcpy(&placed, a.image.globals.bytes.data() + c[3], sizeof placed);
    EXPECT_EQ(TYPE_ARRAY, placed.base[0]);
    // The number in brackets is the highest index, so SHORT table[4] has 5 elements.
    EXPECT_EQ(5u, placed.count[0]);
    EXPECT_EQ(TYPE_SHORT, placed.base[1]);
    EXPECT_EQ(0u, c[3] % 4);
}

TEST(Assembler, TypedescOfAStructureOrScalarAndACallByQuotedName) {
    // .sysproc declares a function that no module here exports; the error table shows the same
    // call being refused without it.
    Assembled a(R"(.sysproc "#COPY#" "PV++I" returns POINTER
.globals
    TYPE point
        INT x, y;
    END
    point p;
.end
.process MAIN
    typedesc STRUCT(1)
    typedesc p
    sysproc "#COPY#" "PV++I"
    typedesc SBYTE
.end
)");
    ASSERT_TRUE(a.ok) << first_error(a);
    const std::vector<uint32_t> &c = a.proc().code;
    // Three typedescs of 4 words and one sysproc of 2 make 14. The descriptor addresses are c[1],
    // c[5] and c[11], with the sysproc at c[8].
    ASSERT_EQ(14u, c.size());
    // Reads only the descriptor's first byte, its outermost base type. at() throws if the address
    // is outside the global data, which fails the test.
    EXPECT_EQ(TYPE_SBYTE, a.image.globals.bytes.at(c[11]));
    EXPECT_EQ(c[1], c[5]); // the variable's descriptor is the structure's
    TypeDesc placed;
    ASSERT_LE(c[1] + sizeof placed, a.image.globals.bytes.size());
    memcpy(&placed, a.image.globals.bytes.data() + c[1], sizeof placed);
    EXPECT_EQ(TYPE_STRUCT, placed.base[0]);
    EXPECT_EQ(1u, placed.varspace); // 0 is the locals' reserved structure
    EXPECT_EQ((std::vector<uint32_t>{MN_SYSPROC, 0}), std::vector<uint32_t>(c.begin() + 8, c.begin() + 10));
}

TEST(Assembler, DebugOptionRecordsSourceAndSentences) {
    AsmOptions o;
    o.debug = true;
    Assembled a(".process MAIN\n\n    push 1\nl:\n    return\n.end\n", o);
    ASSERT_TRUE(a.ok) << first_error(a);
    EXPECT_EQ(std::vector<std::string>{"t.oasm"}, a.image.sources);
    EXPECT_EQ((std::vector<uint32_t>{MN_SENTENCE, 3, MN_PUSH, 1, MN_SENTENCE, 5, MN_RETURN}), a.proc().code);
}

TEST(Assembler, EmbeddedFilesFromPathAndHex) {
    std::string path = testing::TempDir() + "/asm_embedded.bin";
    {
        // The inner block closes the stream, so the bytes are on disk before the assembler opens
        // the file.
        std::ofstream out(path, std::ios::binary);
        out << "abc";
    }
    // Two levels of escaping apply: the C++ literal leaves two backslashes in the source text, and
    // the assembler reduces them to the one expected in the name.
    Assembled a(".file \"data\\\\x.bin\" flag 2 from \"" + path + "\"\n.file \"y\" hex \"0001\" \"ff\"\n");
    ASSERT_TRUE(a.ok) << first_error(a);
    ASSERT_EQ(2u, a.image.files.size());
    EXPECT_EQ("data\\x.bin", a.image.files[0].name);
    EXPECT_EQ(2, a.image.files[0].flag);
    EXPECT_EQ((std::vector<uint8_t>{'a', 'b', 'c'}), a.image.files[0].data);
    // Adjacent hex strings are joined into one file: "0001" and "ff" give three bytes.
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 0xff}), a.image.files[1].data);
    remove(path.c_str());
}

TEST(Assembler, ErrorsAreFileLineMessage) {
    struct Case {
        const char *text;
        const char *error;
    } cases[] = {
        {"push 1\n", "t.oasm:1: instruction outside a process"},
        {".process MAIN\n  frob\n.end\n", "t.oasm:2: unknown instruction 'frob'"},
        {".process MAIN\n  add.double\n.end\n", "t.oasm:2: unknown type modifier 'double'"},
        {".process MAIN\n  push\n.end\n", "t.oasm:2: 'push' needs an operand"},
        {".process MAIN\n  add 3\n.end\n", "t.oasm:2: unexpected '3'"},
        {".process MAIN\n  jump nowhere\n.end\n", "t.oasm:2: unknown label 'NOWHERE'"},
        {".process MAIN\n  call ghost\n.end\n", "t.oasm:2: unknown process 'GHOST'"},
        {".process MAIN\n  get_global nothing\n.end\n", "t.oasm:2: unknown variable 'NOTHING'"},
        {".process MAIN\n  get_global argv[33]\n.end\n", "t.oasm:2: index out of range"},
        {".process MAIN\n  push \"x\"\n.end\n", "t.oasm:2: a string value needs push.string"},
        {".process MAIN\n  push 0x100000000\n.end\n", "t.oasm:2: expected a number"},
        {".process MAIN\n  syscall SAY \"S\"\n.end\n", "t.oasm:2: SAY is exported by mod_say, which is not imported"},
        {".import mod_say\n.process MAIN\n  syscall NOPE\n.end\n", "t.oasm:3: no imported module exports NOPE"},
        {".import no_such_module\n", "t.oasm:1: unknown module 'no_such_module'"},
        {".globals\nINT a;\n.end\n.import mod_say\n", "t.oasm:4: .import must come before"},
        {".globals\nINT a\n.end\n", "t.oasm:3: globals: expected ';'"},
        {".globals\nINT a;\n", "t.oasm:1: missing .end of this block"},
        {".process MAIN\n  push 1\n", "t.oasm:1: missing .end of this process"},
        {".process MAIN\n.end\n.process MAIN\n.end\n", "t.oasm:3: process 'MAIN' is already defined"},
        {".process MAIN\nx:\nx:\n.end\n", "t.oasm:3: label 'X' is already defined"},
        {".process P(BYTE b)\n.end\n", "t.oasm:1: parameters must be single 32-bit values"},
        {".frobnicate\n", "t.oasm:1: unknown directive '.frobnicate'"},
        {".process MAIN\n  push.string \"bad\\q\"\n.end\n", "t.oasm:2: bad escape in string"},
        {".globals\n.end\n.explicit\n", "t.oasm:3: .explicit must come before everything else"},
        {".file \"a\" from \"/no/such/file\"\n", "t.oasm:1: cannot read '/no/such/file'"},
        {".process MAIN\n  typedesc STRUCT(7)\n.end\n", "t.oasm:2: there is no structure 7"},
        {".process MAIN\n  sysproc \"#COPY#\" \"PV++I\"\n.end\n", "t.oasm:2: no imported module exports #COPY#"},
    };
    for (const Case &c : cases) {
        Assembled a(c.text);
        // Names the failing source in the output, since all cases share the same two checks.
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(a.ok);
        // Position 0 means the message begins with the expected text. With no error at all, find
        // gives npos and the check fails.
        EXPECT_EQ(0u, first_error(a).find(c.error)) << first_error(a);
    }
}

TEST(Assembler, SeveralErrorsAreAllReported) {
    Assembled a(".process MAIN\n  frob\n  push\n  jump x\n.end\n");
    EXPECT_FALSE(a.ok);
    ASSERT_EQ(3u, a.errors.size());
    EXPECT_EQ(0u, a.errors[2].find("t.oasm:4:"));
}
