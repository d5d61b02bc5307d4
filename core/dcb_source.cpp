// Debug information: the lines of the program's source files.
//
// Each named file is read through the file layer (mode "r0") line by line
// with file_qgets (2048 bytes at most per line); lines are stored stripped of
// leading and trailing blanks, line n at index n - 1. Reading stops at the
// end of the file, when a read makes no progress, or once the position passes
// the size the file had when opened, so a device or a growing file can
// neither hang the loader nor fill memory.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "core/dcb_image.h"
#include "files/file.h"

namespace {

constexpr int LINE_MAX_BYTES = 2048;
constexpr int LINES_GROWTH = 16;

int sources_count = 0;   // entries of the three dcb arrays
bool sources_owned = false;   // the dcb arrays were allocated here

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

char *stripped_copy(const char *line) {
    size_t len = strlen(line);
    size_t start = 0;
    while (start < len && is_blank(line[start])) start++;
    while (len > start && is_blank(line[len - 1])) len--;
    char *copy = (char *)malloc(len - start + 1);
    if (!copy) return nullptr;
    memcpy(copy, line + start, len - start);
    copy[len - start] = 0;
    return copy;
}

// Appends `line` to the growing array; false when memory runs out.
bool add_line(char ***lines, int *count, int *capacity, char *line) {
    if (!line) return false;
    if (*count == *capacity) {
        char **grown = (char **)realloc(*lines, sizeof(char *) * (*capacity + LINES_GROWTH));
        if (!grown) {
            free(line);
            return false;
        }
        *lines = grown;
        *capacity += LINES_GROWTH;
    }
    (*lines)[(*count)++] = line;
    return true;
}

void read_lines(FileHandle *f, char ***lines, int *count) {
    char buffer[LINE_MAX_BYTES];
    int capacity = 0;
    int64_t size = file_size(f);
    for (;;) {
        int before = file_pos(f);
        int len = file_qgets(f, buffer, sizeof buffer);
        int after = file_pos(f);
        if (len == 0 && file_eof(f)) break;
        if (after <= before) break;
        if (!add_line(lines, count, &capacity, stripped_copy(buffer))) break;
        if (after >= size && file_eof(f)) break;
        if (after > size) break;
    }
}

}  // namespace

void dcb_sources_load(const std::vector<std::string> &names) {
    dcb_sources_free();
    size_t n = names.size();
    if (n == 0) return;
    dcb.sourcelines = (char ***)calloc(n, sizeof(char **));
    dcb.sourcecount = (int *)calloc(n, sizeof(int));
    dcb.sourcefiles = (char **)calloc(n, sizeof(char *));
    sources_count = (int)n;
    sources_owned = true;
    if (!dcb.sourcelines || !dcb.sourcecount || !dcb.sourcefiles) {
        dcb_sources_free();
        return;
    }
    for (size_t i = 0; i < n; i++) {
        const char *name = names[i].c_str();
        FileHandle *f = file_open(name, "r0");
        if (!f) {
            SDL_Log("WARNING: Runtime warning - file not found (%s)\n", name);
            continue;
        }
        dcb.sourcefiles[i] = strdup(name);
        read_lines(f, &dcb.sourcelines[i], &dcb.sourcecount[i]);
        file_close(f);
    }
}

void dcb_sources_free(void) {
    if (!sources_owned) return;
    for (int i = 0; i < sources_count; i++) {
        if (dcb.sourcelines && dcb.sourcelines[i]) {
            for (int l = 0; l < (dcb.sourcecount ? dcb.sourcecount[i] : 0); l++)
                free(dcb.sourcelines[i][l]);
            free(dcb.sourcelines[i]);
        }
        if (dcb.sourcefiles) free(dcb.sourcefiles[i]);
    }
    free(dcb.sourcelines);
    free(dcb.sourcecount);
    free(dcb.sourcefiles);
    dcb.sourcelines = nullptr;
    dcb.sourcecount = nullptr;
    dcb.sourcefiles = nullptr;
    sources_count = 0;
    sources_owned = false;
}
