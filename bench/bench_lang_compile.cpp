// Compile speed of the language: a generated program of 10,000 lines
// (functions with arithmetic, structure arrays, loops, conditions, native
// calls and string joins) compiled in memory to an image model, beside
// assembling the assembly text the compiler made for it. Prints the median
// of the runs; the target is a compile under 200 ms.
//
//   bench_lang_compile [RUNS] [--write FILE.orv]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/image/assembler.h"
#include "tools/lang/lang_compile.h"

// Generates a source text, compiles it repeatedly and times each compile, then times the assembler
// on the assembly text that compile returned. The generator counts lines as it appends functions,
// and main sorts both lists of times to take their medians. Both timings in a run use the same
// program, so the second figure can be set beside the first.
static std::string program(int lines_wanted) {
    std::string s = "import mod_say, mod_math;\nint total;\ntype pt { int x, y; }\npt pts[100];\n";
    int lines = 4, fn = 0;
    while (lines < lines_wanted - 4) {
        fn++;
        s += "function int f" + std::to_string(fn) + "(int a, int b) {\n    int i, s = 0;\n";
        // k + 1 keeps the divisor from being zero in the first line, and k stays under 8, well
        // inside pts[100].
        for (int k = 0; k < 8; k++)
            s += "    s += a * " + std::to_string(k) + " + b / " + std::to_string(k + 1) + " - (a & " +
                 std::to_string(k) + ") + pts[" + std::to_string(k) + "].x;\n";
        s += "    for (i = 0; i < b; i++) {\n"
             "        if (i % 3 == 0 && s > 10) { s -= i; } else { s += abs(i); }\n"
             "    }\n"
             "    say(\"f" + std::to_string(fn) + " \" + s);\n    return s;\n}\n";
        // Each function adds 16 lines: 2 to open, 8 sums, 3 for the loop and 3 to close. For 10000
        // wanted lines the loop stops after 625 functions, at 4 + 625 * 16 = 10004.
        lines += 16;
    }
    s += "process main() {\n";
    // Calls every 50th function: with 625 of them that is f1, f51 up to f601, 13 calls.
    for (int k = 1; k <= fn; k += 50) s += "    total += f" + std::to_string(k) + "(1, 2);\n";
    return s + "}\n";
}

static double ms_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

int main(int argc, char **argv) {
    int runs = 7;
    std::string write;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--write") && i + 1 < argc) write = argv[++i];
        else runs = std::max(1, atoi(argv[i]));
    }
    std::string src = program(10000);
    size_t lines = std::count(src.begin(), src.end(), '\n');
    if (!write.empty()) std::ofstream(write) << src;
    std::vector<double> compile_ms, asm_ms;
    std::string assembly;
    for (int r = 0; r < runs; r++) {
        orv::lang::CompileResult out;
        auto t = std::chrono::steady_clock::now();
        if (!orv::lang::compile(src, "bench.orv", {}, out)) {
            fprintf(stderr, "%s", out.messages.c_str());
            return 1;
        }
        compile_ms.push_back(ms_since(t));
        // Copied after the compile time is stored, so the copy is not measured, and kept outside
        // the loop for the line count at the end.
        assembly = out.assembly;
        orv::ImageModel model;
        std::vector<std::string> errors;
        t = std::chrono::steady_clock::now();
        orv::assemble(assembly, "bench.oasm", {}, model, errors);
        asm_ms.push_back(ms_since(t));
    }
    std::sort(compile_ms.begin(), compile_ms.end());
    std::sort(asm_ms.begin(), asm_ms.end());
    size_t asm_lines = std::count(assembly.begin(), assembly.end(), '\n');
    printf("source: %zu lines; assembly made of it: %zu lines\n", lines, asm_lines);
    printf("compile (lex, parse, check, generate, assemble): median %.1f ms of %d runs (target < 200 ms)\n",
           compile_ms[compile_ms.size() / 2], runs);
    printf("of which assembling the generated text alone:     median %.1f ms\n", asm_ms[asm_ms.size() / 2]);
    return 0;
}
