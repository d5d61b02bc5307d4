// The handle tables of songs and sounds (internal to media/sound_*).
//
// A core HandleTable (handles stay stable, freed ones are reused lowest
// first) behind the registry lock: background loaders register while the
// main thread looks up, plays and unloads. Only the main thread removes
// objects, so a pointer looked up on the main thread stays valid there
// until it removes it.
#pragma once

#include <cstddef>
#include <utility>

#include "core/bgload.h"
#include "core/handles.h"

struct SDL_RWops;

class SoundHandleTable {
public:
    // A handle for `object` (not null), or 0 when the table cannot grow.
    int put(void *object) {
        RegistryLock lock;
        return table_.put(object);
    }
    // The object of a live handle, or null.
    void *get(int handle) const {
        RegistryLock lock;
        return table_.get(handle);
    }
    // Empties the entry of a live handle and answers its object (or null).
    void *take(int handle) {
        RegistryLock lock;
        return table_.take(handle);
    }
    // Releases every object (outside the lock) and forgets every handle.
    void clear(void (*release)(void *)) {
        HandleTable<void> old;
        {
            RegistryLock lock;
            std::swap(old, table_);
        }
        old.clear(release);
    }
    // Entries in use or reusable: one past the highest handle issued.
    int count() const {
        RegistryLock lock;
        return table_.size();
    }

private:
    HandleTable<void> table_;
};

extern SoundHandleTable sound_song_table;
extern SoundHandleTable sound_effect_table;

// Frees every song / every sound and forgets its table (main thread).
void sound_songs_free_all(void);
void sound_effects_free_all(void);

// Why the stream makes it unfit for the mixer (shorter than 12 bytes; a
// WAV with a format chunk, wherever it stands, of no channels, a rate of 0
// or 0 bits per sample, which the system's decoders divide by; a WAV data
// chunk claiming more bytes than the file holds, which they would allocate
// first), or null. The stream is left where it was.
const char *sound_header_fault(SDL_RWops *rw);

// Shared loading path: opens `path` through the file layer (mode "rb0"),
// hands the stream to `decode` with ownership (closing it on failure whether
// or not the decoder did) and registers the result in
// `table`. 0 when the device cannot open, the file cannot be opened (no
// message), decoding fails ("Couldn't load ..." logged) or the table is
// full (the object is freed with `release`).
int sound_load_into(SoundHandleTable &table, const char *path,
                    void *(*decode)(SDL_RWops *), void (*release)(void *));
