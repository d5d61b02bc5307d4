// Handle tables of songs and sounds, and the loading path they share.
#include "media/sound_handles.h"

#include <SDL.h>

#include <cstdlib>

#include "core/bgload.h"
#include "files/file.h"
#include "media/sound.h"

SoundHandleTable sound_song_table;
SoundHandleTable sound_effect_table;

int SoundHandleTable::put(void *object) {
    RegistryLock lock;
    for (int i = 0; i < count_; i++)
        if (!slots_[i]) {
            slots_[i] = object;
            return i + 1;
        }
    if (count_ >= SOUND_MAX_HANDLES) return 0;
    if (count_ == capacity_) {
        int wanted = capacity_ * 2 > count_ + 1 ? capacity_ * 2 : count_ + 1;
        if (wanted > SOUND_MAX_HANDLES) wanted = SOUND_MAX_HANDLES;
        void **grown = (void **)realloc(slots_, (size_t)wanted * sizeof *slots_);
        if (!grown) return 0;
        slots_ = grown;
        capacity_ = wanted;
    }
    slots_[count_++] = object;
    return count_;
}

void *SoundHandleTable::get(int handle) const {
    RegistryLock lock;
    return handle >= 1 && handle <= count_ ? slots_[handle - 1] : nullptr;
}

void *SoundHandleTable::take(int handle) {
    RegistryLock lock;
    if (handle < 1 || handle > count_) return nullptr;
    void *object = slots_[handle - 1];
    slots_[handle - 1] = nullptr;
    return object;
}

void SoundHandleTable::clear(void (*release)(void *)) {
    void **slots;
    int count;
    {
        RegistryLock lock;
        slots = slots_;
        count = count_;
        slots_ = nullptr;
        count_ = capacity_ = 0;
    }
    for (int i = 0; i < count; i++)
        if (slots[i]) release(slots[i]);
    free(slots);
}

int SoundHandleTable::count() const {
    RegistryLock lock;
    return count_;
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
