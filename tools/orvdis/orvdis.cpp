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

static const char USAGE[] = "Usage: orvdis [--base N] IMAGE\n";

int main(int argc, char **argv) {
    std::string input;
    uint32_t base = 0;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--base" && i + 1 < argc) {
            auto v = orv::asm_parse_int(argv[++i]);
            if (!v) {
                fprintf(stderr, "orvdis: bad base offset %s\n", argv[i]);
                return 2;
            }
            base = *v;
        } else if (a == "-h" || a == "--help") {
            fputs(USAGE, stdout);
            return 0;
        } else if (a[0] == '-' || !input.empty()) {
            fprintf(stderr, "orvdis: unexpected argument %s\n%s", a.c_str(), USAGE);
            return 2;
        } else {
            input = a;
        }
    }
    if (input.empty()) {
        fputs(USAGE, stderr);
        return 2;
    }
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
