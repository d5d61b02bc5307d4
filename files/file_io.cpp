// Reading, writing and positioning, by file kind.
//
// Guarantees: a packed file never reads outside its entry (transfers are
// clipped, positions clamped to 0..size) and its end flag, once set, stays
// set; a gzip write is all-or-nothing; file_size leaves the position and the
// end state as they were. Negative lengths transfer nothing. A null handle
// transfers nothing, has position -1 and is at its end.
#include <SDL.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "files/file.h"

static FILE *stream(FileHandle *f) { return (FILE *)f->fp; }
static gzFile gz(FileHandle *f) { return (gzFile)f->gz; }
static const XFileEntry &entry(FileHandle *f) { return x_file[f->xindex]; }
static int64_t entry_end(FileHandle *f) { return (int64_t)entry(f).offset + entry(f).size; }

// Reads from the container at pos, clipped to the entry's end. A container
// shorter than its entry claims also ends the file, so read loops terminate.
static int packed_read(FileHandle *f, void *buffer, int length) {
    int64_t room = entry_end(f) - f->pos;
    if (length > room) {
        f->eof = 1;
        length = (int)room;
    }
    if (length <= 0 || fseek(stream(f), f->pos, SEEK_SET) != 0) return 0;
    size_t n = fread(buffer, 1, (size_t)length, stream(f));
    if (n < (size_t)length) f->eof = 1;
    f->pos += (int32_t)n;
    return (int)n;
}

int file_read(FileHandle *f, void *buffer, int length) {
    if (!f || !buffer || length < 0) return 0;
    switch (f->kind) {
    case FK_PACKED: return packed_read(f, buffer, length);
    case FK_GZIP: {
        int r = gzread(gz(f), buffer, (unsigned)length);
        f->short_read = r < length;
        return std::max(r, 0);
    }
    case FK_RWOPS: {
        int r = (int)SDL_RWread(f->rw, buffer, 1, (size_t)length);
        f->short_read = r < length;
        f->eof = r == 0;
        return r;
    }
    case FK_PLAIN: return (int)fread(buffer, 1, (size_t)length, stream(f));
    }
    return 0;
}

int file_write(FileHandle *f, const void *buffer, int length) {
    if (!f || !buffer || length < 0) return 0;
    switch (f->kind) {
    case FK_PACKED: return 0;  // packed files are read-only
    case FK_GZIP: {
        int r = length ? gzwrite(gz(f), buffer, (unsigned)length) : 0;
        f->short_read = r < length;
        return r >= length ? length : 0;
    }
    case FK_RWOPS: return (int)SDL_RWwrite(f->rw, buffer, 1, (size_t)length);
    case FK_PLAIN: return (int)fwrite(buffer, 1, (size_t)length, stream(f));
    }
    return 0;
}

int file_puts(FileHandle *f, const char *s) { return s ? file_write(f, s, (int)strlen(s)) : 0; }

// Counts the uncompressed bytes from the current position to the end.
static int gzip_size(FileHandle *f) {
    z_off_t p = gztell(gz(f));
    int saved_short = f->short_read;
    int64_t size = p;
    char block[8192];
    do {
        size += file_read(f, block, sizeof block);
    } while (!f->short_read && !gzeof(gz(f)));
    gzseek(gz(f), p, SEEK_SET);
    f->short_read = saved_short;
    return (int)std::min<int64_t>(size, INT_MAX);
}

int file_size(FileHandle *f) {
    if (!f) return 0;
    switch (f->kind) {
    case FK_PACKED: return entry(f).size;
    case FK_GZIP: return gzip_size(f);
    case FK_RWOPS: {
        Sint64 p = SDL_RWtell(f->rw);
        Sint64 size = SDL_RWseek(f->rw, 0, RW_SEEK_END);
        SDL_RWseek(f->rw, p, RW_SEEK_SET);
        return (int)size;
    }
    case FK_PLAIN: {
        long p = ftell(stream(f));
        fseek(stream(f), 0, SEEK_END);
        long size = ftell(stream(f));
        fseek(stream(f), p, SEEK_SET);
        return (int)size;
    }
    }
    return 0;
}

int file_pos(FileHandle *f) {
    if (!f) return -1;
    switch (f->kind) {
    case FK_PACKED: return f->pos - entry(f).offset;
    case FK_GZIP: return (int)gztell(gz(f));
    case FK_RWOPS: return (int)SDL_RWtell(f->rw);
    case FK_PLAIN: return (int)ftell(stream(f));
    }
    return -1;
}

// Moves within the entry; the target is clamped to 0..size and returned.
static int packed_seek(FileHandle *f, int offset, int whence) {
    int64_t size = entry(f).size, t;
    switch (whence) {
    case SEEK_SET: t = offset; break;
    case SEEK_CUR: t = (int64_t)f->pos - entry(f).offset + offset; break;
    case SEEK_END: t = size + offset; break;
    default: return -1;
    }
    t = std::clamp<int64_t>(t, 0, size);
    f->pos = (int32_t)(entry(f).offset + t);
    return (int)t;
}

int file_seek(FileHandle *f, int offset, int whence) {
    if (!f) return -1;
    switch (f->kind) {
    case FK_PACKED: return packed_seek(f, offset, whence);
    case FK_GZIP: return (int)gzseek(gz(f), offset, whence);
    case FK_RWOPS: return (int)SDL_RWseek(f->rw, offset, whence);
    case FK_PLAIN: return fseek(stream(f), offset, whence);
    }
    return -1;
}

void file_rewind(FileHandle *f) {
    if (!f) return;
    f->short_read = 0;
    switch (f->kind) {
    case FK_PACKED: f->pos = entry(f).offset; break;
    case FK_GZIP: gzrewind(gz(f)); break;
    case FK_RWOPS: SDL_RWseek(f->rw, 0, RW_SEEK_SET); break;
    case FK_PLAIN: rewind(stream(f)); break;
    }
}

int file_eof(FileHandle *f) {
    if (!f) return 1;
    switch (f->kind) {
    case FK_PACKED:
    case FK_RWOPS: return f->eof ? 1 : 0;
    case FK_GZIP: return f->short_read || gzeof(gz(f)) ? 1 : 0;
    case FK_PLAIN: return feof(stream(f)) ? 1 : 0;
    }
    return 1;
}

int file_flush(FileHandle *f) {
    return f && f->kind == FK_PLAIN ? fflush(stream(f)) : 0;
}
