// Decoding from the file layer: the I/O record over a FileHandle.
#include <new>

#include "files/file.h"
#include "media/theoraplay.h"

namespace {

// 0 bytes at the end of the file read as -1, the end-of-stream answer.
long file_io_read(THEORAPLAY_Io *io, void *buffer, long length) {
    int n = file_read((FileHandle *)io->userdata, buffer, (int)length);
    return n > 0 ? n : -1;
}

void file_io_close(THEORAPLAY_Io *io) {
    file_close((FileHandle *)io->userdata);
    delete io;
}

} // namespace

THEORAPLAY_Decoder *THEORAPLAY_startDecodeFile(const char *path, int max_frames, THEORAPLAY_VideoFormat format) {
    auto *io = new (std::nothrow) THEORAPLAY_Io{file_io_read, file_io_close, nullptr};
    if (!io) return nullptr;
    FileHandle *f = path ? file_open(path, "rb") : nullptr;
    if (!f) {
        delete io;
        return nullptr;
    }
    io->userdata = f;
    return THEORAPLAY_startDecode(io, max_frames, format);
}
