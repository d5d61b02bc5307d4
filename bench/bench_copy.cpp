// Typed copy ("#COPY#", copytypes) of structure arrays with and without
// strings against memcpy of the same bytes, and SAVE encoding of the array.
// Prints milliseconds per run.
//
//   bench_copy [elements]   (default 100000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/c_type.h"
#include "core/datatypes.h"
#include "core/dcb.h"
#include "core/string_pool.h"
#include "files/file.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

TypeDesc simple(uint8_t base) {
    TypeDesc t{};
    t.base[0] = base;
    return t;
}

VarDesc member(TypeDesc t, uint32_t offset) {
    VarDesc v{};
    v.type = t;
    v.offset = offset;
    return v;
}

// Describes n structures in two levels: base[0] is the array with its length in count[0], base[1]
// the element. The varspace number is an index into dcb.varspace, so that table must be set before
// the descriptor is used.
TypeDesc array_of_struct(uint32_t varspace, uint32_t n) {
    TypeDesc t{};
    t.base[0] = TYPE_ARRAY;
    t.count[0] = n;
    t.base[1] = TYPE_STRUCT;
    t.varspace = varspace;
    return t;
}

}  // namespace

int main(int argc, char **argv) {
    const int n = argc > 1 ? atoi(argv[1]) : 100000;
    string_init();
    init_c_type();
    // Varspace 0: {INT x, y, z; SHORT flags; BYTE b[2]} (16 bytes, no strings).
    // Varspace 1: {INT x, y; STRING name; BYTE b[4]} (16 bytes, one string).
    TypeDesc bytes2{}, bytes4{};
    bytes2.base[0] = bytes4.base[0] = TYPE_ARRAY;
    bytes2.count[0] = 2, bytes4.count[0] = 4;
    bytes2.base[1] = bytes4.base[1] = TYPE_BYTE;
    // Offsets are written by hand and must fit the 16-byte stride of the buffers below: here the
    // last member starts at 14 and takes 2 bytes, ending at 16.
    std::vector<VarDesc> plain = {member(simple(TYPE_INT), 0), member(simple(TYPE_INT), 4),
                                  member(simple(TYPE_INT), 8), member(simple(TYPE_SHORT), 12),
                                  member(bytes2, 14)};
    std::vector<VarDesc> stringy = {member(simple(TYPE_INT), 0), member(simple(TYPE_INT), 4),
                                    member(simple(TYPE_STRING), 8), member(bytes4, 12)};
    VarSpace spaces[2] = {{(int)plain.size(), plain.data()}, {(int)stringy.size(), stringy.data()}};
    // dcb only points at these locals, so spaces, plain and stringy must outlive the typed calls
    // below.
    dcb.varspace = spaces;
    dcb.data.varspace_count = 2;

    std::vector<uint8_t> src((size_t)n * 16), dst((size_t)n * 16);
    const int name = string_new("name");
    for (int i = 0; i < n; i++) {
        // Bytes 8 to 11 hold a string code in both buffers. Varspace 1 reads them as name and
        // varspace 0 as the plain INT z, so one pair of buffers serves both layouts. Each stored
        // code gets its own string_use, 2 * n in all.
        memcpy(&src[(size_t)i * 16 + 8], &name, 4);
        string_use(name);
        memcpy(&dst[(size_t)i * 16 + 8], &name, 4);
        string_use(name);
    }
    const int runs = 20;
    // vs picks both the layout and the printed label: 0 is the plain structure, 1 the one with a
    // string.
    for (uint32_t vs = 0; vs < 2; vs++) {
        TypeDesc t = array_of_struct(vs, (uint32_t)n);
        auto t0 = std::chrono::steady_clock::now();
        int bytes = 0;
        for (int r = 0; r < runs; r++) bytes = copytypes(dst.data(), src.data(), &t, 1, 1);
        printf("copytypes %s x%d: %.3f ms (%d bytes)\n", vs ? "struct with string" : "plain struct", n,
               ms_since(t0) / runs, bytes);
    }
    auto t0 = std::chrono::steady_clock::now();
    // Copies the same n * 16 bytes as one block, with no look at members, as the baseline for the
    // two typed runs.
    for (int r = 0; r < runs; r++) memcpy(dst.data(), src.data(), src.size());
    printf("memcpy x%d: %.3f ms\n", n, ms_since(t0) / runs);

    const char *path = "/tmp/bench_copy.sav";
    TypeDesc t = array_of_struct(1, (uint32_t)n);
    // Saving and loading run once each, unlike the averaged copies above, and their times include
    // opening and closing the file. A count of -1 means the file could not be opened.
    t0 = std::chrono::steady_clock::now();
    FileHandle *f = file_open(path, "wb0");
    const int saved = f ? savetype(f, src.data(), &t, 0) : -1;
    file_close(f);
    printf("savetype x%d: %.3f ms (%d bytes)\n", n, ms_since(t0), saved);
    t0 = std::chrono::steady_clock::now();
    f = file_open(path, "rb0");
    const int loaded = f ? loadtype(f, dst.data(), &t, 0) : -1;
    file_close(f);
    printf("loadtype x%d: %.3f ms (%d bytes)\n", n, ms_since(t0), loaded);
    remove(path);
    return 0;
}
