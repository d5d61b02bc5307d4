// Handle tables of songs and sounds, and the loading path they share.
#include "media/sound_handles.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/bgload.h"
#include "files/file.h"
#include "media/sound.h"

SoundHandleTable sound_song_table;
SoundHandleTable sound_effect_table;

namespace {

// While the mixer decodes, the stream's close is watched: the installed mixer
// closes the stream on some failure paths and not on others, so a failure
// closes it here unless the mixer already did. A decoded object keeps its
// stream with the stream's own close.
struct StreamWatch {
    int(SDLCALL *close)(SDL_RWops *);
    bool closed;
};

int SDLCALL watched_close(SDL_RWops *rw) {
    StreamWatch *w = (StreamWatch *)rw->hidden.unknown.data2;
    rw->hidden.unknown.data2 = nullptr;
    w->closed = true;
    return w->close(rw);
}

void *decode_watched(SDL_RWops *rw, void *(*decode)(SDL_RWops *)) {
    StreamWatch watch{rw->close, false};
    rw->close = watched_close;
    rw->hidden.unknown.data2 = &watch;
    void *object = decode(rw);
    if (!watch.closed) {
        rw->close = watch.close;
        rw->hidden.unknown.data2 = nullptr;
        if (!object) SDL_RWclose(rw);
    }
    return object;
}

uint32_t le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

}  // namespace

// The fault of the 16 bytes of a "fmt " chunk that the system's decoders
// would divide by, or none. SDL keeps a channel count in 8 bits, so 256
// channels would reach it as none.
static const char *wav_format_fault(const uint8_t f[16]) {
    const unsigned channels = f[2] | f[3] << 8, bits = f[14] | f[15] << 8;
    if (channels == 0) return "WAV file with no channels";
    if (channels > 255) return "WAV file with more than 255 channels";
    if (le32(f + 4) == 0) return "WAV file with a sample rate of 0";
    if (bits == 0) return "WAV file with 0 bits per sample";
    return nullptr;
}

// The fault of a WAV's chunks, walked from the one after the RIFF header
// (at most 64 of them), or none: every "fmt " chunk must name channels, a
// rate and a sample size (a decoder may take any of them, not only the
// first), and a data chunk must not claim more bytes than the stream holds
// after it (the system's decoder would allocate that much first).
static const char *wav_chunk_fault(SDL_RWops *rw, Sint64 start) {
    const Sint64 size = SDL_RWsize(rw);
    Sint64 pos = start + 12;
    for (int i = 0; i < 64 && size > 0 && pos + 8 <= size; i++) {
        uint8_t h[8 + 16];
        if (SDL_RWseek(rw, pos, RW_SEEK_SET) < 0 || SDL_RWread(rw, h, 1, 8) != 8) return nullptr;
        const Sint64 length = le32(h + 4);
        if (memcmp(h, "fmt ", 4) == 0 && length >= 16 && SDL_RWread(rw, h + 8, 1, 16) == 16)
            if (const char *fault = wav_format_fault(h + 8)) return fault;
        if (memcmp(h, "data", 4) == 0 && length > size - pos - 8) return "WAV data chunk larger than the file";
        pos += 8 + length + (length & 1);
    }
    return nullptr;
}

const char *sound_header_fault(SDL_RWops *rw) {
    uint8_t h[12];
    const Sint64 start = SDL_RWtell(rw);
    const size_t got = SDL_RWread(rw, h, 1, sizeof h);
    SDL_RWseek(rw, start, RW_SEEK_SET);
    if (got < 12) return "Couldn't read first 12 bytes of audio data";
    if (memcmp(h, "RIFF", 4) != 0 || memcmp(h + 8, "WAVE", 4) != 0) return nullptr;   // the mixer judges it
    const char *fault = wav_chunk_fault(rw, start);
    SDL_RWseek(rw, start, RW_SEEK_SET);
    return fault;
}

int sound_load_into(SoundHandleTable &table, const char *path, void *(*decode)(SDL_RWops *),
                    void (*release)(void *)) {
    if (!path || !sound_ensure_open()) return 0;
    FileHandle *f = file_open(path, "rb0");
    if (!f) {
        char tried[FILE_PATH_MAX];
        const char *why = "no file name";
        tried[0] = 0;
        if (*path) file_explain(path, tried, sizeof tried, &why);
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Couldn't load %s: %s (tried %s)\n", path, why, tried);
        return 0;
    }
    SDL_RWops *rw = rwops_from_file(f);
    if (!rw) {
        file_close(f);
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Couldn't load %s: %s\n", path, SDL_GetError());
        return 0;
    }
    const char *refused = sound_header_fault(rw);
    if (refused) SDL_RWclose(rw);
    void *object = refused ? nullptr : decode_watched(rw, decode);
    if (!object) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Couldn't load %s: %s\n", path,
                     refused ? refused : SDL_GetError());
        return 0;
    }
    const int handle = table.put(object);
    if (!handle) {
        release(object);
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Couldn't load %s: %s\n", path,
                     "no room for another handle");
    }
    return handle;
}
