// Fuzz target: the program-image loader over arbitrary bytes.
//
// The bytes are served from memory through an SDL_RWops file handle. The
// image starts at the first occurrence of the image magic within the first
// 4 KiB (offset 0 when there is none), so inputs can also exercise images
// that lie inside a bigger file. Every load is followed by the resets that
// return the loader, the string pool and the packed-file registry to their
// start state, so each input runs against the same state.
#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/dcb.h"
#include "core/string_pool.h"
#include "files/file.h"
#include "tests/fuzz/fuzz_work_dir.h"

namespace {

// A source file that inputs can name ("game.prg"): blank lines, blanks to
// strip, escapes, a line longer than one read and no final newline.
void write_source_file() {
    FILE *f = fopen("game.prg", "wb");
    if (!f) return;
    fputs("program game;\n\n   \t\r\n\tbegin  \r\n  say(\"a\\\\b\\n\");\\\n", f);
    for (int i = 0; i < 3000; i++) fputc('x', f);
    fputs("\nend", f);
    fclose(f);
}

// Once per process: a quiet log and a working folder of our own holding only
// game.prg, so that other source file names find nothing by relative path.
void init_once() {
    static bool done = false;
    if (done) return;
    done = true;
    if (!fuzz::enter_work_dir("orv_dcb_fuzz_", "game.prg")) return;
    fuzz::InWorkDir here;
    if (here) write_source_file();
    string_init();
}

int image_offset(const uint8_t *data, size_t size) {
    size_t limit = size < 4096 ? size : 4096;
    const void *at = memmem(data, limit, DCB_MAGIC, sizeof DCB_MAGIC);
    return at ? (int)((const uint8_t *)at - data) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    init_once();
    if (size == 0 || size > (1u << 24)) return 0;   // SDL has no empty memory stream
    fuzz::InWorkDir here;
    FileHandle *f = (FileHandle *)calloc(1, sizeof(FileHandle));
    if (!f) return 0;
    f->kind = FK_RWOPS;
    f->rw = SDL_RWFromConstMem(data, (int)size);
    if (!f->rw) {
        free(f);
        return 0;
    }
    strcpy(f->name, "fuzz.dcb");
    dcb_load_from(f, "fuzz.dcb", image_offset(data, size));
    dcb_reset();
    xfile_reset();
    string_init();
    SDL_RWclose(f->rw);
    free(f);
    return 0;
}
