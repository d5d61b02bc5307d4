// The handle tables of songs and sounds (internal to media/sound_*).
//
// A table is an array of object pointers created on first use; handle =
// index + 1. Registering takes the first empty entry from the start, else
// appends, growing to the larger of twice the capacity and count + 1; so
// handles stay stable and freed ones are reused lowest first. Every access
// takes the registry lock: background loaders register while the main
// thread looks up, plays and unloads. Only the main thread removes objects,
// so a pointer looked up on the main thread stays valid there until it
// removes it.
#pragma once

#include <cstddef>

struct SDL_RWops;

class SoundHandleTable {
public:
    // A handle for `object` (not null), or 0 when the table cannot grow.
    int put(void *object);
    // The object of a live handle, or null.
    void *get(int handle) const;
    // Empties the entry of a live handle and answers its object (or null).
    void *take(int handle);
    // Releases every object and frees the array.
    void clear(void (*release)(void *));
    int count() const;

private:
    void **slots_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
};

// Most entries a table holds.
constexpr int SOUND_MAX_HANDLES = 1 << 20;

extern SoundHandleTable sound_song_table;
extern SoundHandleTable sound_effect_table;

// Frees every song / every sound and forgets its table (main thread).
void sound_songs_free_all(void);
void sound_effects_free_all(void);

// Shared loading path: opens `path` through the file layer (mode "rb0"),
// hands the stream to `decode` with ownership and registers the result in
// `table`. 0 when the device cannot open, the file cannot be opened (no
// message), decoding fails ("Couldn't load ..." logged) or the table is
// full (the object is freed with `release`).
int sound_load_into(SoundHandleTable &table, const char *path,
                    void *(*decode)(SDL_RWops *), void (*release)(void *));
