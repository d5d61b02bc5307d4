// orvdis: lists a program image as assembly text that orvasm reads back
// into the same image.
//
//   orvdis [--base N] IMAGE
//
// Reads the raw file bytes itself, so damaged images are shown as far as they
// are valid; what is wrong is listed (and repeated on standard error) and the
// exit status is then 1.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/image/asm_syntax.h"
#include "tools/image/disassembler.h"
#include "tools/image/tool_args.h"

static const char USAGE[] = "Usage: orvdis [--base N] IMAGE\n";

int main(int argc, char **argv) {
    orv::ToolArgs args{"orvdis", USAGE, "", 0};
    const int status = orv::tool_read_args(argc, argv, args);
    if (status >= 0) return status;
    const std::string &input = args.input;
    const uint32_t base = args.base;
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        fprintf(stderr, "orvdis: cannot read %s\n", input.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    orv::ImageModel model;
    orv::ImageReport report;
    bool ok = orv::image_read(bytes, model, report, base);
    orv::DisOptions options;
    size_t slash = input.rfind('/');
    options.source_dirs.push_back(slash == std::string::npos ? "." : input.substr(0, slash));
    fputs(orv::disassemble(model, report, options).c_str(), stdout);
    for (const std::string &e : report.errors) fprintf(stderr, "orvdis: %s: %s\n", input.c_str(), e.c_str());
    return ok ? 0 : 1;
}
