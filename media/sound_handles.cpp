// Handle tables of songs and sounds, and the loading path they share.
#include "media/sound_handles.h"

#include <SDL.h>

#include <cstdlib>

#include "core/bgload.h"
#include "files/file.h"
#include "media/sound.h"

SoundHandleTable sound_song_table;
SoundHandleTable sound_effect_table;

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
    // The mixer owns the stream from here on and closes it when it fails.
    void *object = decode(rw);
    if (!object) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Couldn't load %s: %s\n", path, SDL_GetError());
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
