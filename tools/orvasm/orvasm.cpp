// orvasm: assembles a program image from assembly text (docs/assembly.md).
//
//   orvasm [-g] [-o IMAGE] [--base N] [--no-main] FILE.oasm
//   orvasm --list-functions [MODULE] | --list-instructions
//
// Errors go to standard error as "file:line: message"; no image is written
// when there is any.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/image/assembler.h"
#include "tools/image/asm_syntax.h"
#include "tools/image/tool_args.h"
#include "tools/reference/reference.h"

namespace fs = std::filesystem;

static const char USAGE[] =
    "Usage: orvasm [-g] [-o IMAGE] [--base N] [--no-main] FILE.oasm\n"
    "       orvasm --list-functions [MODULE] | --list-instructions\n"
    "  -g          record FILE (relative to IMAGE's folder) as source file 0 and\n"
    "              a SENTENCE before every instruction line (debug information)\n"
    "  -o IMAGE    output file (default: FILE with the extension .dcb)\n"
    "  --base N    write N filler bytes before the image\n"
    "  --no-main   accept a program without a process MAIN (it runs nothing)\n"
    "  --list-functions [MODULE]  the native functions (of one module) with\n"
    "              their signatures, meanings and errors\n"
    "  --list-instructions  every instruction with its stack effect\n";

int main(int argc, char **argv) {
    orv::AsmOptions options;
    std::string output;
    bool allow_no_main = false;
    orv::ToolArgs args{"orvasm", USAGE, "", 0};
    using R = orv::OptionResult;
    const int status = orv::tool_read_args(argc, argv, args, [&](int &i) -> R {
        const std::string a = argv[i];
        if (a == "-g") {
            options.debug = true;
        } else if (a == "--no-main") {
            allow_no_main = true;
        } else if (a == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (a == "--list-functions") {
            std::string listing, module = i + 1 < argc ? argv[i + 1] : "";
            if (!orv::list_functions(listing, module)) {
                fprintf(stderr, "orvasm: no module named %s\n", module.c_str());
                return {R::EXIT, 2};
            }
            fputs(listing.c_str(), stdout);
            return {R::EXIT, 0};
        } else if (a == "--list-instructions") {
            fputs(orv::list_instructions().c_str(), stdout);
            return {R::EXIT, 0};
        } else {
            return {R::NOT_MINE};
        }
        return {R::TAKEN};
    });
    if (status >= 0) return status;
    const std::string &input = args.input;
    const uint32_t base = args.base;
    if (output.empty()) {
        size_t dot = input.rfind('.'), slash = input.rfind('/');
        output = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? input.substr(0, dot) : input) + ".dcb";
    }
    // The run-time opens the source from the game's folder: the path is
    // recorded relative to the image's folder.
    std::error_code ec;
    fs::path out_dir = fs::absolute(output, ec).parent_path();
    fs::path rel = fs::relative(fs::absolute(input, ec), out_dir, ec);
    if (!ec && !rel.empty()) options.source_name = rel.generic_string();
    options.require_main = !allow_no_main;
    orv::ImageModel model;
    std::vector<std::string> errors;
    bool ok = orv::assemble_file(input, options, model, errors);
    for (const std::string &e : errors) fprintf(stderr, "%s\n", e.c_str());
    if (!ok) return 1;
    if (!orv::image_write_file(model, output, base)) {
        fprintf(stderr, "orvasm: cannot write %s: %s\n", output.c_str(), strerror(errno));
        return 1;
    }
    return 0;
}
