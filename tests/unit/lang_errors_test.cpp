// Compile errors of the language: position, caret line and reason, error
// recovery up to the bound, and no crash on damaged input.
#include <gtest/gtest.h>

#include <random>

#include "core/sysproc.h"
#include "tools/image/asm_modules.h"
#include "tools/lang/lang_compile.h"

namespace {

using orv::lang::CompileOptions;
using orv::lang::CompileResult;
using orv::lang::compile;

// Feeds small source texts to compile() and reads the answer from CompileResult: the return value,
// the text gathered in messages and, for the one program that must succeed, the image. A table of
// one-mistake programs drives the first test, and the later ones build their sources by hand, from
// a seeded generator or from the native modules' own export tables. No test runs a compiled
// program. Each row here pairs a source with the place and wording its error must have.
struct BadProgram {
    const char *what;
    const char *source;
    // Both count from 1, and a tab counts as one column. In the first row the second line is "
    // int a = 1 @ 2;", where '@' is the 13th character, hence 2, 13.
    int line, column;
    const char *reason;   // a part of the message
};

const BadProgram BAD[] = {
    {"unknown character", "process main() {\n  int a = 1 @ 2;\n}\n", 2, 13, "'@' cannot start a token"},
    {"unclosed string", "import mod_say;\nprocess main() { say(\"abc); }\n", 2, 22, "not closed"},
    {"missing semicolon", "process main() {\n  int a = 1\n  a = 2;\n}\n", 3, 3, "';' after the declaration"},
    {"missing brace", "process main() {\n  if 1 { \n}\n", 4, 1, "'}' to close the block"},
    {"keyword as name", "process main() { int while; }\n", 1, 22, "'while' is a keyword"},
    {"unknown variable", "process main() {\n  zz = 3;\n}\n", 2, 3, "no variable or constant named 'zz'"},
    {"unknown function", "process main() { nothing(1); }\n", 1, 18, "no process, function or native function named 'nothing'"},
    {"module not imported", "process main() { say(\"x\"); }\n", 1, 18, "module mod_say, which this program does not import"},
    {"unknown module", "import mod_nothing;\nprocess main() {}\n", 1, 8, "no module named 'mod_nothing'"},
    {"native argument count", "import mod_say;\nprocess main() { say(\"a\", 2); }\n", 2, 18, "'say' takes say(string), not 2 arguments"},
    {"native argument type", "import mod_say;\nprocess main() { say(5); }\n", 2, 18, "'say' takes say(string), not (int)"},
    {"native overloads named", "import mod_proc;\nprocess main() { exit(1.5); }\n", 2, 18, "exit(string, int) or exit(string) or exit()"},
    {"native without value", "import mod_say;\nprocess main() { int a = say(\"x\"); }\n", 2, 26, "'say' gives no value"},
    {"routine argument count", "function int f(int a) { return a; }\nprocess main() { f(1, 2); }\n", 2, 18, "'f' takes 1 argument (int a), not 2"},
    {"string to int", "process main() { int a; a = \"x\"; }\n", 1, 29, "a string cannot be assigned as an int"},
    {"int to string", "process main() { string s; s = 5; }\n", 1, 32, "an int cannot be assigned as a string"},
    {"float modulo", "process main() { float f; f = f % 2; }\n", 1, 33, "'%' does not apply to a float and an int"},
    {"index out of range", "int a[3];\nprocess main() { a[3] = 1; }\n", 2, 20, "index 3 is outside the array (0 to 2)"},
    {"array as value", "int a[3];\nprocess main() { int b = a; }\n", 2, 26, "an array is not a value"},
    {"no member", "type pt { int x; }\npt p;\nprocess main() { p.z = 1; }\n", 3, 19, "no member named 'z'"},
    {"module constant assigned", "import mod_key;\nprocess main() { _esc = 2; }\n", 2, 18, "'_esc' is a constant, not a variable"},
    {"redeclared with another type", "process main() { int a; string a; }\n", 1, 32, "'a' is already declared in this process"},
    {"break outside loop", "process main() { break; }\n", 1, 18, "'break' stands outside a loop"},
    {"comparison as statement", "process main() { int a; a == 1; }\n", 1, 27, "did you mean '='?"},
    {"constant division by zero", "const Z = 1 / 0;\nprocess main() {}\n", 1, 13, "divides by zero"},
    {"global needs constant", "int a = 1;\nint b = a + 1;\nprocess main() {}\n", 2, 11, "must be known when compiling"},
    {"duplicate routine", "process main() {}\nprocess main() {}\n", 2, 1, "already defined"},
    {"two exit blocks", "process main() { on exit {} on exit {} }\n", 1, 29, "at most one 'on exit'"},
    {"error block", "process main() {\n  on error { }\n}\n", 2, 6, "a run-time error ends the program"},
    {"structure of another type", "type pt { int x; }\ntype ln { pt a; }\nprocess main() { pt p; ln l; p = l; }\n", 3, 34,
     "only a structure of the same type"},
    {"arrays of other sizes", "process main() {\n  int a[3], b[4];\n  a = b;\n}\n", 3, 7, "only an array of the same type and size"},
    {"structure given a number", "type pt { int x; }\nprocess main() { pt p = 5; }\n", 2, 25, "only a structure of the same type"},
    {"pointer levels differ", "process main() {\n  int **pp; int v;\n  pp = &v;\n}\n", 3, 8, "'int**' and 'int*' are different pointer types"},
    {"pointer argument type", "function int f(float *a) { return 0; }\nprocess main() { int v; f(&v); }\n", 2, 27,
     "'float*' and 'int*'"},
    {"two pointers added", "process main() { int *p; int *q; p = p + q; }\n", 1, 40, "'+' does not apply to a pointer and a pointer"},
    {"no main", "process other() {}\n", 1, 1, "no 'process main()'"},
    {"unknown type", "gizmo g;\nprocess main() {}\n", 1, 1, "GIZMO"},
    {"constant and variable", "const LIVES = 3;\nint lives;\nprocess main() {}\n", 2, 5, "already a constant"},
    {"mixed choice", "process main() { int b; int a = b ? 2 : \"x\"; }\n", 1, 35, "both values of '?'"},
};

TEST(LangErrors, EachBadProgramNamesItsPlaceAndReason) {
    for (const BadProgram &b : BAD) {
        // A fresh result for each row keeps the messages of one program from satisfying the checks
        // of the next.
        CompileResult r;
        EXPECT_FALSE(compile(b.source, "t.orv", CompileOptions{}, r)) << b.what;
        // Builds the start of the error line, such as "t.orv:2:13: error: " for the first row. The
        // file name is the second argument given to compile().
        std::string head = "t.orv:" + std::to_string(b.line) + ":" + std::to_string(b.column) + ": error: ";
        // Position and reason are searched for separately, so further errors that follow from the
        // first do not fail the row. The whole message text is printed on failure to show what
        // came instead.
        EXPECT_NE(r.messages.find(head), std::string::npos) << b.what << "\n" << r.messages;
        EXPECT_NE(r.messages.find(b.reason), std::string::npos) << b.what << "\n" << r.messages;
    }
}

TEST(LangErrors, CaretStandsUnderTheColumn) {
    CompileResult r;
    // The tab is column 1, "int x = " fills columns 2 to 9 and '$' stands at column 10.
    compile("process main() {\n\tint x = $;\n}\n", "t.orv", CompileOptions{}, r);
    EXPECT_NE(r.messages.find("t.orv:2:10: error:"), std::string::npos) << r.messages;
    // The source line is quoted behind two spaces, and the caret line repeats the tab instead of
    // replacing it by one space. After the tab come 8 spaces for columns 2 to 9, so the caret
    // meets the '$' at whatever tab width the terminal uses.
    EXPECT_NE(r.messages.find("  \tint x = $;\n  \t        ^\n"), std::string::npos) << r.messages;
}

TEST(LangErrors, ReportsSeveralErrorsUpToTheBound) {
    CompileResult r;
    // Three independent mistakes check that parsing picks up again after each one. The two empty
    // assignments are reported at their ';' in column 7, and the missing ';' after "int c" at the
    // '}' that follows, 5:1.
    EXPECT_FALSE(compile("process main() {\n  a = ;\n  b = ;\n  int c\n}\n", "t.orv", CompileOptions{}, r));
    EXPECT_NE(r.messages.find("t.orv:2:7:"), std::string::npos) << r.messages;
    EXPECT_NE(r.messages.find("t.orv:3:7:"), std::string::npos) << r.messages;
    EXPECT_NE(r.messages.find("t.orv:5:1:"), std::string::npos) << r.messages;

    std::string many = "process main() {\n";
    // Forty bad statements are twice the bound of 20, so the list has to be cut off.
    for (int i = 0; i < 40; i++) many += "  x = ;\n";
    many += "}\n";
    // The result of the first program is reused here. The exact count below therefore also needs
    // compile() to start messages afresh instead of appending to them.
    compile(many, "t.orv", CompileOptions{}, r);
    size_t count = 0;
    // Searching again from at + 1 steps past the match just counted; starting at the same position
    // would find it forever.
    for (size_t at = r.messages.find(": error:"); at != std::string::npos; at = r.messages.find(": error:", at + 1))
        count++;
    EXPECT_EQ(count, 20u);
    EXPECT_NE(r.messages.find("too many errors; the rest are not shown"), std::string::npos) << r.messages;
}

// Damaged programs (random bytes changed, cut short, deeply nested) give
// errors, never a crash or a hang.
TEST(LangErrors, DamagedSourceNeverCrashes) {
    // The undamaged text mixes imports, a structure, an array, a constant, routines, loops, a
    // switch, strings and signals, so that random edits land in many different parts of the
    // grammar.
    const std::string good =
        "import mod_say, mod_proc;\ntype pt { int x, y; }\npt p[3];\nconst K = 4 * 2;\n"
        "function float half(int v) { return v / 2.0; }\n"
        "process child(int n) { x = n; loop { frame(50); } on exit { say(\"bye\"); } }\n"
        "process main() { int i; string s = \"a\"; for (i = 0; i < K; i++) { p[i % 3].x += i; }\n"
        "  switch i { case 1..3, 7 { s += \"x\"; } default { } }\n"
        "  int c = child(3); say(s + c.x + half(3)); signal(c, s_kill); }\n";
    // The fixed seed makes the 400 rounds the same on each run, so a round that crashes can be
    // reproduced. Taking the raw generator output with % also avoids the standard distributions,
    // whose results differ between libraries.
    std::mt19937 rng(17);
    // Mostly brackets, quotes, operators and a line break, because these upset the structure of a
    // program more than letters do.
    const char alphabet[] = "{}()[];,.=+-*/\"'#ab1 \n";
    for (int round = 0; round < 400; round++) {
        std::string s = good;
        // One to four edits per round. Together they remove at most 4 * 8 = 32 bytes of a much
        // longer text, so s stays non-empty and the % s.size() below cannot divide by zero.
        int edits = 1 + (int)(rng() % 4);
        for (int e = 0; e < edits; e++) {
            size_t at = rng() % s.size();
            switch (rng() % 3) {
            // The - 1 leaves out the terminating zero of the literal, which sizeof counts.
            case 0: s[at] = alphabet[rng() % (sizeof alphabet - 1)]; break;
            // erase() stops at the end of the string, so a count that reaches past it simply cuts
            // the program short.
            case 1: s.erase(at, 1 + rng() % 8); break;
            default: s.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
            }
        }
        CompileResult r;
        // The return value is not checked, because an edit can leave a valid program, for example
        // when it changes a letter inside "bye". Coming back from the call is the whole test.
        compile(s, "t.orv", CompileOptions{}, r);
    }
    CompileResult r;
    // The parentheses are balanced, so depth is the one thing wrong with this expression and the
    // message has to name it.
    std::string deep = "process main() { int a = " + std::string(5000, '(') + "1" + std::string(5000, ')') + "; }";
    EXPECT_FALSE(compile(deep, "t.orv", CompileOptions{}, r));
    EXPECT_NE(r.messages.find("nested too deeply"), std::string::npos);
    // The same depth made of blocks instead of expressions. Here the test asks for a refusal but
    // not for a particular message.
    std::string blocks = "process main() " + std::string(5000, '{') + std::string(5000, '}');
    EXPECT_FALSE(compile(blocks, "t.orv", CompileOptions{}, r));
}

} // namespace

namespace {

// Every native function of every module can be called by name from the
// language, with arguments of the kinds its signature names.
TEST(LangNatives, EveryModuleFunctionCompilesWithItsSignature) {
    // Imports and calls are gathered separately because all imports are written before main in the
    // finished source.
    std::string imports, calls;
    std::vector<std::string> modules = orv::asm_all_modules();
    for (const std::string &m : modules) imports += "import " + m + ";\n";
    size_t count = 0;
    for (const std::string &m : modules) {
        const ModuleRecord *rec = orv::asm_module(m);
        // A module without a function table stays imported but adds no calls.
        if (!rec || !rec->exported_functions) continue;
        // The table ends at the entry whose name is null. Overloads are separate entries, so a
        // name with several signatures is called once for each.
        for (const ExportedFunction *f = rec->exported_functions; f->name; f++) {
            std::string args;
            // Each character of paramtypes stands for one argument, apart from the group that
            // starts with 'V'.
            for (const char *c = f->paramtypes; *c; c++) {
                if (!args.empty()) args += ", ";
                switch (*c) {
                case 'F': args += "0.5"; break;
                case 'S': args += "\"s\""; break;
                case 'P': args += "&v"; break;
                // 'V' takes three characters but gives one argument, so the two after it are
                // skipped. A signature of 'I', 'V' with its two characters and 'I' becomes (1, v,
                // 1). The two characters must be present, or c would step beyond the terminating
                // zero.
                case 'V': args += "v"; c += 2; break;
                default: args += "1"; break;
                }
            }
            calls += "    " + std::string(f->name) + "(" + args + ");\n";
            count++;
        }
    }
    // The global int v serves both the 'P' arguments, as &v, and the 'V' arguments, as the
    // variable itself.
    std::string source = imports + "int v;\nprocess main() {\n" + calls + "}\n";
    CompileResult r;
    EXPECT_TRUE(compile(source, "all.orv", CompileOptions{}, r)) << r.messages;
    // One call was written per table entry, so a smaller number would mean that some overloads
    // were resolved to the same native.
    EXPECT_EQ(r.image.sysprocs.size(), count);
}

} // namespace
