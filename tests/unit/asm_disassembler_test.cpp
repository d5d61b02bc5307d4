// The disassembler: listings assemble back into identical images (assembled
// programs with every data type and every mnemonic, and odd images made with
// the writer); symbolic operands; damaged images are listed without crashing.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "core/opcodes.h"
#include "tools/image/assembler.h"
#include "tools/image/disassembler.h"
#include "tools/image/image_reader.h"

using namespace orv;

namespace {

// Checks the disassembler mainly by going in a circle: image bytes are read into a model, listed
// as text, assembled again and written, and the result must equal the first bytes. The helpers
// each cover one stretch of that path, and the images come either from assembled source or from a
// model filled in by hand. Other tests look for certain texts in a listing, or damage an image and
// expect the reader's report and the listing to name the problem. An image written at a base
// offset must be read with the same base.
std::string listing_of(const std::vector<uint8_t> &bytes, ImageReport *out_report = nullptr,
                       uint32_t base = 0) {
    ImageModel m;
    ImageReport r;
    image_read(bytes, m, r, base);
    if (out_report) *out_report = r;
    return disassemble(m, r, {});
}

// Image -> listing -> assembled again -> bytes.
std::vector<uint8_t> round_trip(const std::vector<uint8_t> &bytes, uint32_t base = 0) {
    std::string text = listing_of(bytes, nullptr, base);
    ImageModel again;
    std::vector<std::string> errors;
    EXPECT_TRUE(assemble(text, "listing.oasm", {}, again, errors))
        << (errors.empty() ? "" : errors[0]) << "\n" << text;
    return image_write(again, base);
}

// Returns the image at base 0; a source error is recorded as a test failure without stopping the
// caller.
std::vector<uint8_t> assembled(const std::string &text, AsmOptions o = {}) {
    ImageModel m;
    std::vector<std::string> errors;
    EXPECT_TRUE(assemble(text, "prog.oasm", o, m, errors)) << (errors.empty() ? "" : errors[0]);
    return image_write(m);
}

// The text is only assembled here, not run. It uses the declared data by name, through member and
// index paths such as scroll[1].camera.id, and has a loop, a function call and an exit label, so
// the listing must turn offsets and code positions back into text that assembles to the same
// numbers.
const char EVERY_TYPE[] = R"(.import mod_say
.globals
    TYPE point INT x = 1, y = 2; STRING tag = "pt"; END
    INT score = 5, lives = -3;
    DWORD big = 0xFFFFFFFF;
    SHORT s = -2; WORD w = 65535;
    SIGNED BYTE sb = -128; BYTE b = 255;
    CHAR c = "A"; CHAR name[9] = "hello";
    FLOAT f = 1.5;
    STRING title = "Orvane", names[2] = ("a", "b", "c");
    INT grid[1][2] = (1, 2, 3, 4, 5, 6);
    point p, ps[1];
    INT POINTER pi;
    point POINTER pp;
    STRUCT mouse INT x = 99999, y = 99999; STRING cursor = "arrow"; END
    STRUCT scroll[2] INT x0, y0; STRUCT camera INT id; END END
.end
.locals
    INT graph, x, y;
    STRING label[1];
    point where;
.end
.function add(INT a, INT b)
    get_private a
    get_private b
    add
    return
.end
.process MAIN
.private
    INT i = 3;
    STRING msg = "loop";
.end
.public
    INT hp = 100;
    STRING who = "me";
.end
.onexit bye
loop:
    get_private msg
    syscall SAY
    private i
    dec 1
    get_private i
    jtrue loop
    push 2
    push 3
    call add
    int2str 0
    syscall SAY_FAST "S"
    get_global mouse.x
    global scroll[1].camera.id
    push.string "x"
    typedesc score
    push 1.5
    push -7
    return
bye:
    end
.end
)";

} // namespace

TEST(Disassembler, RoundTripOfAProgramWithEveryDataType) {
    std::vector<uint8_t> image = assembled(EVERY_TYPE);
    EXPECT_EQ(image, round_trip(image));
    AsmOptions g;
    // Debug images have sentence instructions between the others, which shifts every later code
    // position, so they are checked separately.
    g.debug = true;
    std::vector<uint8_t> debug = assembled(EVERY_TYPE, g);
    EXPECT_EQ(debug, round_trip(debug));
}

// Every defined base code with every defined modifier, with an operand where
// the code takes one, plus words that are not instructions.
TEST(Disassembler, RoundTripOfEveryMnemonicAndModifier) {
    // Writing each instruction as .word keeps the assembler's mnemonics out of the input, so only
    // the second pass depends on the names the disassembler prints.
    std::string text = ".explicit\n.process #0\n";
    int count = 0;
    for (uint32_t base = 0; base < 256; base++) {
        if (!opcode_info[base].name) continue;
        count++;
        // The modifier sits in bits 8 to 11 above the base code: 16 candidates, of which only the
        // named ones are used.
        for (uint32_t mod = 0; mod <= 0xF00; mod += 0x100) {
            if (!modifier_name(mod)) continue;
            char line[64];
            // An operand is a separate word after the instruction. Leaving it out would make the
            // following instruction be read as the operand.
            snprintf(line, sizeof line, "    .word 0x%x%s\n", base | mod, opcode_has_operand(base) ? ", 1" : "");
            text += line;
        }
    }
    text += "    .word 0x5ff, 0x1000, 0xffffffff\n    .word 0x84\n.end\n";
    // Has to be updated when a base code gains or loses a name; it also shows that the loop did
    // not skip the table.
    EXPECT_EQ(102, count);
    std::vector<uint8_t> image = assembled(text);
    std::string listing = listing_of(image);
    for (const char *want : {"get_remote_public.byte 1", "add.string", "sentence 0:1", "mn_resumegoto.word",
                             "lt.unsigned", ".word 0x5ff", ".word 0xffffffff", ".word 0x84"})
        EXPECT_NE(std::string::npos, listing.find(want)) << want;
    EXPECT_EQ(image, round_trip(image));
}

// Images only the writer makes: identifiers with codes and odd names,
// duplicate strings, descriptors with stray bytes, code jumping into an
// operand, a call of a missing process, entries without labels, a base offset.
TEST(Disassembler, RoundTripOfOddWriterImages) {
    ImageModel m;
    // MAIN appears twice and "main" differs only in case, so the name alone does not tell which
    // entry is meant.
    m.identifiers = {{"main", 7}, {"MAIN", -1}, {"X Y", -1}, {"SAY", 40}, {"MAIN", -1}};
    m.strings = {"dup", "dup", "tab\there", "\x01\xff"};
    VarDesc v = var_desc(type_simple(TYPE_INT), 2, 0);
    v.type.count[3] = 9; // not canonical: written as RAW
    v.reserved = 77;
    m.globals.bytes = {1, 2, 3};
    // Varspace 5 does not exist, as only 0 to 2 are defined, and identifier 99 is beyond the five
    // names.
    m.globals.vars = {v, var_desc(type_struct(5), 99, 1)};
    m.locals.bytes.assign(8, 0);
    m.locals.strings = {4, 0};
    // Varspace 2 contains itself (twice): sizes must not loop.
    m.varspaces = {{}, {var_desc(type_simple(TYPE_CHAR), 1, 0)},
                   {var_desc(type_struct(2), 1, 0), var_desc(type_struct(2), 1, 0)}};
    m.globals.vars.push_back(var_desc(type_struct(2), 1, 2));
    m.imports = {"mod_say", "dup"};
    m.sources = {"nowhere.prg"};
    // The first two entries differ only in the last number, 5 and 6, and the code below uses both
    // with MN_SYSCALL, so name and signature are not enough to tell them apart.
    m.sysprocs = {{40, TYPE_INT, "II", 5}, {40, TYPE_INT, "II", 6}, {123, TYPE_STRING, "", 9}};
    m.files = {{"a\\b.txt", 3, {1, 2, 3}}, {"empty", 0, {}}};
    ImageProcess p;
    p.id = 7;
    p.flags = 0x55;
    p.params = 3;
    // Word positions matter here: MN_JUMP 1 lands on the operand of the first instruction and
    // MN_JUMP 400 far past the end. The call names 9 while the processes are 7 and 1, and the
    // final MN_PUSH has no operand word.
    p.code = {MN_GET_GLOBAL, 2, MN_JUMP, 1, MN_PUSH | MOD_STRING, 1, MN_PUSH | MOD_STRING, 0, MN_CALL, 9, MN_SYSCALL, 6,
              MN_SYSCALL, 5, MN_JUMP, 400, MN_SENTENCE, 1u << 20 | 3, MN_PUSH};
    // Word 5 is the operand of the first string push, and 18 is the last word of the code.
    p.exit_entry = 5;
    p.error_entry = 18;
    m.processes = {p, ImageProcess{}};
    m.processes[1].id = 1;
    m.processes[1].flags = PROC_FLAG_WAIT_RETURN;
    m.version = 0x0700;
    // Reading and writing with base 33 shows that file offsets are handled relative to where the
    // image starts.
    for (uint32_t base : {0u, 33u}) {
        std::vector<uint8_t> image = image_write(m, base);
        EXPECT_EQ(image, round_trip(image, base)) << listing_of(image, nullptr, base);
    }
}

TEST(Disassembler, ListingIsSymbolicWhereItReadsBack) {
    std::string src = testing::TempDir() + "/dis_source.oasm";
    {
        // The inner block closes the stream, so the text is on disk before the assembler opens the
        // file.
        std::ofstream out(src);
        out << ".import mod_say\n.process MAIN\n    push.string \"hi\"\n    syscall SAY\n"
               "again: jump again\n.end\n";
    }
    ImageModel m;
    std::vector<std::string> errors;
    AsmOptions g;
    g.debug = true;
    ASSERT_TRUE(assemble_file(src, g, m, errors));
    std::string listing = listing_of(image_write(m));
    // L8 is named after its word position: the push, the syscall and a sentence before each take
    // two words apiece, which puts the jump's line at word 8. "sentence 0:3" refers to the third
    // source line, the push.
    for (const char *want : {".process MAIN", "    push.string \"hi\"", "syscall SAY \"S\"", "L8:", "jump L8",
                             "sentence 0:3", ".sysproc SAY \"S\" returns", ".import mod_say",
                             "var ARGV ARRAY(33) STRING @4;", "var RESERVED STRUCT(0) @4;"})
        EXPECT_NE(std::string::npos, listing.find(want)) << want << "\n" << listing;
    // The source line of a sentence is shown beside it.
    size_t sentence = listing.find("sentence 0:3");
    EXPECT_NE(std::string::npos, listing.find("push.string \"hi\"", sentence)) << listing;
    // The same text also appears as the instruction on the next line, so it must be found before
    // the line break to count as the source shown beside the sentence.
    EXPECT_LT(listing.find("push.string \"hi\"", sentence), listing.find('\n', sentence));
    // The source has to exist until the listing is made, because its lines are read from there.
    remove(src.c_str());
}

TEST(Disassembler, DamagedImagesAreListedAsFarAsTheyAreValid) {
    std::vector<uint8_t> image = assembled(EVERY_TYPE);
    ImageHeader h;
    memcpy(&h, image.data(), sizeof h);
    // Every truncation before the last section's data: never a crash, always
    // a complaint.
    for (size_t n = 0; n <= h.off_sysprocs; n += (n < 200 ? 1 : 7)) {
        std::vector<uint8_t> cut(image.begin(), image.begin() + n);
        ImageReport r;
        std::string listing = listing_of(cut, &r);
        EXPECT_FALSE(r.errors.empty()) << n;
        EXPECT_NE(std::string::npos, listing.find("; ERROR:")) << n;
    }
    // A wild offset or count in one section spoils only that section.
    struct Patch {
        size_t field;
        uint32_t value;
        const char *error;
    } patches[] = {
        {offsetof(ImageHeader, off_procs), 0xFFFFFF00, "process table"},
        {offsetof(ImageHeader, string_count), 0x40000000, "string offsets"},
        {offsetof(ImageHeader, text_size), 3, "is not a terminated string"},
        {offsetof(ImageHeader, global_size), 0x7FFFFFFF, "global data"},
        {offsetof(ImageHeader, sysproc_count), 1000, "system function reference"},
        {offsetof(ImageHeader, off_imports), 0xFFFFFFF0, "import table"},
    };
    for (const Patch &p : patches) {
        std::vector<uint8_t> bad = image;
        memcpy(bad.data() + p.field, &p.value, 4);
        ImageReport r;
        std::string listing = listing_of(bad, &r);
        ASSERT_FALSE(r.errors.empty()) << p.error;
        // The first error must name the patched section, so complaints that follow from it may
        // only come later.
        EXPECT_NE(std::string::npos, r.errors[0].find(p.error)) << r.errors[0];
        EXPECT_NE(std::string::npos, listing.find(".locals")) << p.error; // the rest is still listed
    }
    // Not an image at all.
    ImageReport r;
    std::string listing = listing_of(std::vector<uint8_t>(200, 'x'), &r);
    ASSERT_EQ(1u, r.errors.size());
    EXPECT_NE(std::string::npos, r.errors[0].find("bad magic"));
    // One error and no .explicit line: without a valid header, not even the start of a normal
    // listing is printed.
    EXPECT_EQ(std::string::npos, listing.find(".explicit"));
}
