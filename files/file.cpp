// Opening and closing files of the four kinds.
//
// file_open tries, in order: the path itself (gzip, SDL stream or stdio, see
// open_kind), the packed-file registry (reading modes only), the folder named
// after the extension (title.png as png/title.png) and every directory of the
// search list. Guarantees: a failed open returns null, leaves no stream open
// and leaves opened_files unchanged; paths longer than FILE_PATH_MAX - 1
// characters are refused; opened_files is updated atomically because
// background loaders open files too. Opening never waits for another
// process: a FIFO opens at once (see open_fifo).
#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/file.h"

int opened_files = 0;

// Only a regular file is sniffed: the bytes of a FIFO or a device could be
// read only once, or the read would wait for them.
static bool is_gzip_file(const char *path, bool regular) {
    if (!regular) return false;
    FILE *fp = fopen(path, "rb");
    if (!fp) return false;
    unsigned char magic[2];
    bool gzip = fread(magic, 1, 2, fp) == 2 && magic[0] == 0x1F && magic[1] == 0x8B;
    fclose(fp);
    return gzip;
}

// A FIFO as a plain stdio stream, opened without waiting for the other end:
// a reader without a writer reads the end of the file at once, a writer
// without a reader fails. Transfers then block as on any pipe.
static bool open_fifo(FileHandle *f, const char *path, const char *plain_mode) {
    const int access = strchr(plain_mode, '+') ? O_RDWR
                       : strchr(plain_mode, 'r') ? O_RDONLY
                                                 : O_WRONLY | (strchr(plain_mode, 'a') ? O_APPEND : 0);
    const int fd = open(path, access | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    FILE *fp = fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 ? fdopen(fd, plain_mode) : nullptr;
    if (!fp) {
        close(fd);
        return false;
    }
    f->fp = fp;
    f->kind = FK_PLAIN;
    f->eof = 0;
    return true;
}

// Opens one concrete path as gzip, SDL stream or stdio file. `mode` is the
// caller's mode; `plain_mode` the same without its '0's. A FIFO is never
// gzip.
static bool open_kind(FileHandle *f, const char *path, const char *mode, const char *plain_mode) {
    struct stat st;
    const bool exists = stat(path, &st) == 0;
    if (exists && S_ISFIFO(st.st_mode)) return open_fifo(f, path, plain_mode);
    const bool regular = exists && S_ISREG(st.st_mode);
    if (!strchr(mode, '0') && (!strchr(mode, 'r') || is_gzip_file(path, regular))) {
        if ((f->gz = gzopen(path, mode))) {
            f->kind = FK_GZIP;
            return true;
        }
    }
    f->eof = 0;
    if ((f->rw = SDL_RWFromFile(path, plain_mode))) {
        f->kind = FK_RWOPS;
        return true;
    }
    if ((f->fp = fopen(path, plain_mode))) {
        f->kind = FK_PLAIN;
        return true;
    }
    return false;
}

static bool open_candidate(FileHandle *f, const std::string &path, const char *mode,
                           const char *plain_mode) {
    return path.size() < FILE_PATH_MAX && open_kind(f, path.c_str(), mode, plain_mode);
}

static bool open_packed(FileHandle *f, const char *mode) {
    if (!strchr(mode, 'r') || !strchr(mode, 'b') || strchr(mode, '+') || strchr(mode, 'w'))
        return false;
    int i = xfile_find(f->name);
    if (i < 0) return false;
    if (!(f->fp = fopen(x_file[i].container, "rb"))) return false;
    f->kind = FK_PACKED;
    f->xindex = i;
    f->pos = x_file[i].offset;
    f->eof = 0;
    return true;
}

// The extension folder, then the search list, both by base name alone.
static bool open_searched(FileHandle *f, const char *mode, const char *plain_mode) {
    const char *slash = strrchr(f->name, '/');
    std::string base = slash ? slash + 1 : f->name;
    if (base.empty()) return false;
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot + 1 < base.size() &&
        open_candidate(f, base.substr(dot + 1) + "/" + base, mode, plain_mode))
        return true;
    for (char **dir = possible_paths; *dir; dir++)
        if (open_candidate(f, *dir + base, mode, plain_mode)) return true;
    return false;
}

FileHandle *file_open(const char *path, const char *mode) {
    if (!path || !*path || !mode) return nullptr;
    path = file_alias_target(path);
    char plain_mode[5];
    size_t n = 0;
    for (const char *c = mode; *c; c++) {
        if (*c == '0') continue;
        if (n == sizeof plain_mode - 1) return nullptr;
        plain_mode[n++] = *c;
    }
    plain_mode[n] = 0;
    size_t length = strlen(path);
    if (length >= FILE_PATH_MAX) return nullptr;

    auto *f = (FileHandle *)calloc(1, sizeof(FileHandle));
    if (!f) return nullptr;
    memcpy(f->name, path, length + 1);
    std::replace(f->name, f->name + length, '\\', '/');
    if (open_kind(f, f->name, mode, plain_mode) || open_packed(f, mode) ||
        open_searched(f, mode, plain_mode)) {
        __atomic_add_fetch(&opened_files, 1, __ATOMIC_RELAXED);
        return f;
    }
    free(f);
    return nullptr;
}

void file_close(FileHandle *f) {
    if (!f) return;
    switch (f->kind) {
    case FK_PACKED:
    case FK_PLAIN: fclose((FILE *)f->fp); break;
    case FK_GZIP: gzclose((gzFile)f->gz); break;
    case FK_RWOPS: SDL_RWclose(f->rw); break;
    }
    __atomic_sub_fetch(&opened_files, 1, __ATOMIC_RELAXED);
    free(f);
}

int file_exists(const char *path) {
    FileHandle *f = file_open(path, "rb");
    if (!f) return 0;
    file_close(f);
    return 1;
}

void *file_fp(FileHandle *f) {
    if (!f) return nullptr;
    if (f->kind == FK_PACKED) fseek((FILE *)f->fp, f->pos, SEEK_SET);
    return f->kind == FK_PACKED || f->kind == FK_PLAIN ? f->fp : nullptr;
}

int file_remove(const char *path) { return path ? remove(path) : -1; }

int file_move(const char *from, const char *to) { return from && to ? rename(from, to) : -1; }
