// Text lines: file_gets for every kind, and the quoted-line pair.
//
// file_gets stores at most size - 1 bytes and a NUL, keeps the line's newline
// and answers the stored length (0 and an empty string when nothing could be
// read). A quoted line holds any string on one line: backslash and newline
// are escaped, and lines longer than about 1000 bytes are split with a
// backslash-newline continuation mark that file_qgets decodes to a newline.
#include <SDL.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "files/file.h"

// Byte at a time from the container, stopping at the entry's end (which
// ends the file) or at a newline.
static void packed_gets(FileHandle *f, char *buffer, int size) {
    FILE *fp = (FILE *)f->fp;
    int64_t end = (int64_t)x_file[f->xindex].offset + x_file[f->xindex].size;
    int n = 0;
    if (fseek(fp, f->pos, SEEK_SET) == 0) {
        while (n < size - 1) {
            if (f->pos + n >= end) {
                f->eof = 1;
                break;
            }
            int c = fgetc(fp);
            if (c == EOF) {
                f->eof = 1;
                break;
            }
            buffer[n++] = (char)c;
            if (c == '\n') break;
        }
        f->pos += n;
    }
    buffer[n] = 0;
}

static void rwops_gets(FileHandle *f, char *buffer, int size) {
    int n = 0;
    while (n < size - 1) {
        char c;
        size_t r = SDL_RWread(f->rw, &c, 1, 1);
        f->eof = r == 0;
        if (r == 0) break;
        buffer[n++] = c;
        if (c == '\n') break;
    }
    buffer[n] = 0;
}

int file_gets(FileHandle *f, char *buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (!f) return 0;
    switch (f->kind) {
    case FK_PLAIN:
        if (!fgets(buffer, size, (FILE *)f->fp)) buffer[0] = 0;
        break;
    case FK_GZIP:
        if (!gzgets((gzFile)f->gz, buffer, size)) buffer[0] = 0;
        break;
    case FK_PACKED: packed_gets(f, buffer, size); break;
    case FK_RWOPS: rwops_gets(f, buffer, size); break;
    }
    return (int)strlen(buffer);
}

int file_qputs(FileHandle *f, const char *s) {
    if (!s) return 0;
    std::string pending;
    for (; *s; s++) {
        if (pending.size() > 1000) {
            pending += "\\\n";
            file_write(f, pending.data(), (int)pending.size());
            pending.clear();
        }
        if (*s == '\\') pending += "\\\\";
        else if (*s == '\n') pending += "\\n";
        else pending += *s;
    }
    pending += '\n';
    return file_write(f, pending.data(), (int)pending.size());
}

int file_qgets(FileHandle *f, char *buffer, int size) {
    if (!file_gets(f, buffer, size)) return 0;
    char *out = buffer;
    for (const char *in = buffer; *in; in++) {
        if (*in == '\\') {
            if (!*++in) break;
            *out++ = *in == 'n' ? '\n' : *in;
        } else if (*in == '\n') {
            break;
        } else {
            *out++ = *in;
        }
    }
    *out = 0;
    return (int)(out - buffer);
}
