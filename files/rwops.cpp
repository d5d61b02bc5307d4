// An SDL_RWops over an open file-layer handle, for libraries that read
// through SDL streams (the audio mixer). The stream owns the handle from then
// on: closing the stream closes the handle. Its size is file_size's answer.
#include <SDL.h>

#include <climits>

#include "files/file.h"

static FileHandle *handle_of(SDL_RWops *rw) { return (FileHandle *)rw->hidden.unknown.data1; }

static Sint64 SDLCALL rw_size(SDL_RWops *rw) {
    int size = file_size(handle_of(rw));
    return size < 0 ? -1 : size;
}

// An offset the file layer cannot take (beyond what an int holds) fails
// and leaves the position alone: cut to 32 bits, a huge forward skip would
// become a step back, and a decoder skipping chunks would loop forever.
static Sint64 SDLCALL rw_seek(SDL_RWops *rw, Sint64 offset, int whence) {
    FileHandle *f = handle_of(rw);
    if (offset < INT_MIN || offset > INT_MAX || file_seek(f, (int)offset, whence) < 0) return -1;
    return file_pos(f);
}

// Transfers whole elements; the byte count is capped to what an int holds.
static int element_bytes(size_t size, size_t count) {
    if (size == 0 || size > INT_MAX) return 0;
    if (count > (size_t)INT_MAX / size) count = (size_t)INT_MAX / size;
    return (int)(size * count);
}

static size_t SDLCALL rw_read(SDL_RWops *rw, void *ptr, size_t size, size_t count) {
    int r = file_read(handle_of(rw), ptr, element_bytes(size, count));
    return r <= 0 ? 0 : (size_t)r / size;
}

static size_t SDLCALL rw_write(SDL_RWops *rw, const void *ptr, size_t size, size_t count) {
    int r = file_write(handle_of(rw), ptr, element_bytes(size, count));
    return r <= 0 ? 0 : (size_t)r / size;
}

static int SDLCALL rw_close(SDL_RWops *rw) {
    file_close(handle_of(rw));
    SDL_FreeRW(rw);
    return 0;
}

SDL_RWops *rwops_from_file(FileHandle *f) {
    if (!f) return nullptr;
    SDL_RWops *rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = rw_size;
    rw->seek = rw_seek;
    rw->read = rw_read;
    rw->write = rw_write;
    rw->close = rw_close;
    rw->hidden.unknown.data1 = f;
    return rw;
}
