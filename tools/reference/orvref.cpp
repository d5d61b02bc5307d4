// orvref: writes the reference pages (docs/reference/) from the built tables.
//
//   orvref DIR            write every page into DIR
//   orvref --check DIR    status 1, naming the pages, when DIR is not current
//                         or a function or variable has no description
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/reference/reference.h"

namespace fs = std::filesystem;

static std::string read_file(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int main(int argc, char **argv) {
    bool check = argc == 3 && !strcmp(argv[1], "--check");
    if (argc != 2 + check || argv[1 + check][0] == '-') {
        fputs("Usage: orvref [--check] DIR\n", stderr);
        return 2;
    }
    fs::path dir = argv[1 + check];
    std::string gaps = orv::reference_gaps();
    if (!gaps.empty()) fprintf(stderr, "orvref: descriptions missing (modules/<m>/<m>_docs.cpp):\n%s", gaps.c_str());
    int stale = 0;
    for (const auto &[name, text] : orv::reference_pages()) {
        fs::path p = dir / name;
        if (check) {
            if (read_file(p) != text) {
                fprintf(stderr, "orvref: %s is not current\n", p.c_str());
                stale++;
            }
            continue;
        }
        fs::create_directories(dir);
        std::ofstream(p, std::ios::binary) << text;
    }
    if (stale) fprintf(stderr, "orvref: run `build/bin/orvref %s` and commit the pages\n", dir.c_str());
    return stale || !gaps.empty() ? 1 : 0;
}
