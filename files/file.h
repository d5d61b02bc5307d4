// The file layer: one handle over plain, gzip-compressed, SDL_RWops and
// packed (inside the program image) files, with the path search, the
// packed-file registry, path utilities, a directory lister and an SDL_RWops
// adapter. Every loader and saver of the run-time goes through it.
#pragma once

#include "core/api.h"
#include <cstdint>
#include <ctime>

struct SDL_RWops;

constexpr int FILE_PATH_MAX = 4096; // paths are limited to FILE_PATH_MAX - 1 characters

enum FileKind { FK_PACKED = 1, FK_PLAIN = 2, FK_GZIP = 3, FK_RWOPS = 4 };

struct FileHandle {
    int32_t kind;
    void *fp;       // FILE*
    void *gz;       // gzFile
    SDL_RWops *rw;
    int32_t xindex;
    int32_t short_read;
    char name[FILE_PATH_MAX];
    int32_t pos;
    int32_t eof;
};

struct XFileEntry {
    char *container;
    char *name;
    int32_t offset;
    int32_t size;
};

// The registry and the search list are written during start-up only; they
// grow as needed (max_x_files is the room currently allocated).
extern XFileEntry *x_file;
extern int x_files_count;
extern int max_x_files;
extern char **possible_paths;  // null-terminated list of directories ending in '/'
extern int opened_files;       // updated with __atomic builtins; a plain read serves for display

FileHandle *file_open(const char *path, const char *mode);
void file_close(FileHandle *f);
ORV_API int file_exists(const char *path);
void *file_fp(FileHandle *f);
int file_remove(const char *path);
int file_move(const char *from, const char *to);

int file_read(FileHandle *f, void *buffer, int length);
int file_write(FileHandle *f, const void *buffer, int length);
int file_puts(FileHandle *f, const char *s);
int file_gets(FileHandle *f, char *buffer, int size);
int file_qputs(FileHandle *f, const char *s);
int file_qgets(FileHandle *f, char *buffer, int size);

int file_readSint8(FileHandle *f, int8_t *v);
int file_readUint8(FileHandle *f, uint8_t *v);
int file_readSint16(FileHandle *f, int16_t *v);
int file_readUint16(FileHandle *f, uint16_t *v);
int file_readSint32(FileHandle *f, int32_t *v);
int file_readUint32(FileHandle *f, uint32_t *v);
int file_writeSint8(FileHandle *f, int8_t *v);
int file_writeUint8(FileHandle *f, uint8_t *v);
int file_writeSint16(FileHandle *f, int16_t *v);
int file_writeUint16(FileHandle *f, uint16_t *v);
int file_writeSint32(FileHandle *f, int32_t *v);
int file_writeUint32(FileHandle *f, uint32_t *v);
int file_readSint8A(FileHandle *f, int8_t *v, int n);
int file_readUint8A(FileHandle *f, uint8_t *v, int n);
int file_readSint16A(FileHandle *f, int16_t *v, int n);
int file_readUint16A(FileHandle *f, uint16_t *v, int n);
int file_readSint32A(FileHandle *f, int32_t *v, int n);
int file_readUint32A(FileHandle *f, uint32_t *v, int n);
int file_writeSint8A(FileHandle *f, int8_t *v, int n);
int file_writeUint8A(FileHandle *f, uint8_t *v, int n);
int file_writeSint16A(FileHandle *f, int16_t *v, int n);
int file_writeUint16A(FileHandle *f, uint16_t *v, int n);
int file_writeSint32A(FileHandle *f, int32_t *v, int n);
int file_writeUint32A(FileHandle *f, uint32_t *v, int n);

int file_size(FileHandle *f);
int file_pos(FileHandle *f);
int file_seek(FileHandle *f, int offset, int whence);
void file_rewind(FileHandle *f);
int file_eof(FileHandle *f);
int file_flush(FileHandle *f);

void xfile_init(int n);
void file_add_xfile(FileHandle *container, const char *container_path, int32_t offset,
                    const char *name, int32_t size);
void file_addp(const char *directory);
// Index of the first packed entry called exactly `name`, or -1.
int xfile_find(const char *name);

// Test support: empty the packed registry (freeing its entries) and the
// search list, so one process can load many images.
void xfile_reset(void);
void file_paths_reset(void);

ORV_API char *getfullpath(const char *path);
char *whereis(const char *name);
char *dir_path_convert(const char *path);
char *dir_current(void);
int dir_change(const char *path);
int dir_create(const char *path);
int dir_delete(const char *path);
int dir_deletefile(const char *path);

struct DirTime {  // broken-down time, eleven 32-bit fields
    int32_t sec, min, hour, mday, mon, year, wday, yday, isdst, gmtoff;
    const char *zone;
};

struct DirEntryInfo {
    char path[FILE_PATH_MAX];
    char name[FILE_PATH_MAX];
    int32_t attributes;   // DIR_ATTR_*
    int32_t size;
    DirTime created, modified, accessed, statechg;
};

enum { DIR_ATTR_DIRECTORY = 1, DIR_ATTR_HIDDEN = 2, DIR_ATTR_READONLY = 4 };

struct DirHandle;
DirHandle *dir_open(const char *pattern);
DirEntryInfo *dir_read(DirHandle *d);
void dir_close(DirHandle *d);

SDL_RWops *rwops_from_file(FileHandle *f);

// Alias: afterwards opening exactly `name` opens `target` instead (also as a
// packed-file container). The desktop launcher uses it to run an image that
// is not called main.dcb.
ORV_API void file_alias(const char *name, const char *target);
// The target `name` is aliased to, or `name` itself.
const char *file_alias_target(const char *name);

// For messages about `path`: the path tried first (after aliases, made
// absolute from the working folder) into `tried`, and into *why (when not
// null) why it cannot be read: "not found", "permission denied", "is a
// folder" or the system's reason.
void file_explain(const char *path, char *tried, size_t tried_size, const char **why);
