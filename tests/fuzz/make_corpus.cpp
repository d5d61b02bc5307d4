// Writes the seed corpus of the image-loader fuzz target: small images made
// with the image writer, together using every section of the format, at
// offset 0 and inside a bigger file, plus a few near-misses (other version,
// truncated). Usage: dcb_make_corpus FOLDER
#include <cstdio>
#include <string>

#include "tests/unit/dcb_test_support.h"

using namespace dcbtest;

namespace {

// Builds image models in memory, turns each into bytes with orv::image_write and stores them as
// separate files in the folder named on the command line. The model functions each stress one
// area, such as nested types, processes, embedded files or system functions, and main adds
// variants of the shared sample model. A failed write is counted and the run goes on, so the exit
// status is 1 after any failure and 2 for a wrong argument count.
orv::ImageModel structures_model() {
    orv::ImageModel m;
    uint32_t a = m.ident("A"), b = m.ident("B"), next = m.ident("NEXT");
    TypeDesc shorts = orv::type_simple(TYPE_SHORT);
    orv::type_array(shorts, 3);
    TypeDesc self = orv::type_struct(0);
    orv::type_pointer(self);
    m.varspaces.push_back({orv::var_desc(shorts, a, 0), orv::var_desc(self, next, 6)});
    TypeDesc inner = orv::type_struct(0);
    orv::type_array(inner, 2);
    m.varspaces.push_back({orv::var_desc(inner, a, 0),
                           orv::var_desc(orv::type_simple(TYPE_FLOAT), b, 20)});
    m.globals.bytes.assign(48, 0);
    m.globals.vars = {orv::var_desc(orv::type_struct(1), a, 0),
                      orv::var_desc(orv::type_simple(TYPE_STRING), b, 24)};
    TypeDesc grid = orv::type_simple(TYPE_CHAR);
    orv::type_array(grid, 4);
    orv::type_array(grid, 5);
    m.globals.vars.push_back(orv::var_desc(grid, next, 28));
    return m;
}

orv::ImageModel processes_model() {
    orv::ImageModel m;
    // MAIN occurs twice on purpose of the data: two processes in one image carry the same name.
    const char *names[] = {"MAIN", "PLAYER", "ENEMY", "MAIN", "SHOT"};
    for (int i = 0; i < 5; i++) {
        orv::ImageProcess p;
        p.id = m.ident(names[i]);
        p.params = (uint32_t)i % 3;
        // The private block has one word more than the parameters, and that last word is the
        // string. For i = 2 this gives 2 parameters, 12 bytes and a string at offset 8.
        p.privates.bytes.assign(4 * (p.params + 1), (uint8_t)i);
        p.privates.strings = {4 * p.params};
        // Odd entries keep an empty code block, so their exit entry has to stay 0; even ones have
        // four words and exit at word 1.
        if (i % 2 == 0) p.code = {0x10, 0x20, (uint32_t)i, 0x30};
        p.exit_entry = i % 2 == 0 ? 1 : 0;
        p.flags = i == 2 ? PROC_FLAG_WAIT_RETURN : 0;
        m.processes.push_back(p);
    }
    return m;
}

orv::ImageModel files_model() {
    orv::ImageModel m;
    m.files.push_back({"a.txt", 0, bytes_of("alpha")});
    // Covers backslashes in a stored name and a nonzero flag; the next entry has no data at all.
    m.files.push_back({"dir\\sub\\b.bin", 1, {0, 1, 2, 3, 4, 5, 6, 7}});
    m.files.push_back({"empty", 0, {}});
    m.sources.push_back("game.prg");
    m.sources.push_back("lib/util.inc");
    return m;
}

orv::ImageModel sysprocs_model() {
    orv::ImageModel m;
    const char *sigs[] = {"", "I", "S", "SI", "PV++I", "FFF", "IIIIIIII"};
    uint32_t code = 0;
    // Each signature gets its own function name, such as F_SI, and codes run from 0 to 6 in list
    // order. The empty signature gives plain "F_".
    for (const char *sig : sigs)
        m.sysprocs.push_back({m.ident(std::string("F_") + sig), TYPE_INT, sig, code++});
    m.imports = {"mod_say", "mod_map", "libgrbase"};
    return m;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    int failures = 0;
    auto put = [&](const char *name, const std::vector<uint8_t> &bytes) {
        if (!write_bytes(dir + "/" + name, bytes)) {
            fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name);
            failures++;
        }
    };
    orv::ImageModel sample = sample_model();
    put("sample.dcb", orv::image_write(sample));
    put("sample_source.dcb", orv::image_write(sample_model("main.prg")));
    // The image starts 64 bytes in. Start offsets must stay within the first 4096 bytes, where the
    // fuzz target searches for the magic.
    put("sample_at_offset.dcb", orv::image_write(sample, 64));
    orv::ImageModel no_ids = sample;
    no_ids.identifiers.clear();
    put("no_identifiers.dcb", orv::image_write(no_ids));
    put("empty.dcb", orv::image_write(orv::ImageModel{}));
    put("structures.dcb", orv::image_write(structures_model()));
    put("processes.dcb", orv::image_write(processes_model()));
    // Offset 13 is odd, so this image does not start on a word boundary.
    put("files.dcb", orv::image_write(files_model(), 13));
    put("sysprocs.dcb", orv::image_write(sysprocs_model()));
    orv::ImageModel old = sample;
    old.version = 0x0700;
    put("old_version.dcb", orv::image_write(old));
    std::vector<uint8_t> cut = orv::image_write(sample);
    // Keeps the first half, so the file starts like a valid image and then breaks off.
    cut.resize(cut.size() / 2);
    put("truncated.dcb", cut);
    return failures ? 1 : 0;
}
