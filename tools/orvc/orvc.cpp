// orvc: compiles a program in the Orvane language (docs/language.md).
//
//   orvc [-g] [-o IMAGE] FILE.orv       write the program image
//   orvc --check FILE.orv               only report errors
//   orvc --emit-asm FILE.orv            print the equivalent assembly
//
// Errors go to standard error as "file:line:column: error: reason" with the
// line and a caret; the status is 1 when there is any, and no image is
// written then.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/image/image_writer.h"
#include "tools/lang/lang_compile.h"

static const char USAGE[] =
    "Usage: orvc [-g] [-o IMAGE] [--check] [--emit-asm] FILE.orv\n"
    "  -g          record the source lines (run-time errors and traces show them)\n"
    "  -o IMAGE    output file (default: FILE with the extension .dcb)\n"
    "  --check     only check the program, write nothing\n"
    "  --emit-asm  print the program as assembly text instead of writing an image\n";

int main(int argc, char **argv) {
    orv::lang::CompileOptions options;
    std::string input, output;
    bool check = false, emit_asm = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "-g") options.debug = true;
        else if (a == "-o" && i + 1 < argc) output = argv[++i];
        else if (a == "--check") check = true;
        else if (a == "--emit-asm") emit_asm = true;
        else if (a == "-h" || a == "--help") {
            fputs(USAGE, stdout);
            return 0;
        } else if (a[0] == '-' || !input.empty()) {
            fprintf(stderr, "orvc: unexpected argument %s\n%s", a.c_str(), USAGE);
            return 2;
        } else {
            input = a;
        }
    }
    if (input.empty()) {
        fputs(USAGE, stderr);
        return 2;
    }
    orv::lang::CompileResult result;
    bool ok = orv::lang::compile_file(input, options, result);
    fputs(result.messages.c_str(), stderr);
    if (!ok) return 1;
    if (check) return 0;
    if (emit_asm) {
        fputs(result.assembly.c_str(), stdout);
        return 0;
    }
    if (output.empty()) {
        size_t dot = input.rfind('.'), slash = input.rfind('/');
        bool ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        output = (ext ? input.substr(0, dot) : input) + ".dcb";
    }
    if (!orv::image_write_file(result.image, output)) {
        fprintf(stderr, "orvc: cannot write %s: %s\n", output.c_str(), strerror(errno));
        return 1;
    }
    return 0;
}
