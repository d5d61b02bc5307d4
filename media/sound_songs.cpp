// Songs: mixer music streamed from its file. The song owns its stream
// (and through it the file-layer handle) until it is freed; the mixer's
// audio thread reads it while the song plays.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "media/sound.h"
#include "media/sound_handles.h"

namespace {

void *decode_song(SDL_RWops *rw) { return Mix_LoadMUS_RW(rw, 1); }
void release_song(void *song) { Mix_FreeMusic((Mix_Music *)song); }

int clamp_volume(int volume) {
    return volume < 0 ? 0 : volume > SOUND_MAX_VOLUME ? SOUND_MAX_VOLUME : volume;
}

// The song of a handle while the device is open, or null.
Mix_Music *playable_song(int handle) {
    if (!sound_active()) return nullptr;
    return (Mix_Music *)sound_song_table.get(handle);
}

}  // namespace

int sound_song_load(const char *path) {
    return sound_load_into(sound_song_table, path, decode_song, release_song);
}

void sound_song_unload(int handle) {
    Mix_Music *song = (Mix_Music *)sound_song_table.take(handle);
    if (!song) return;
    if (sound_active() && Mix_PlayingMusic()) Mix_HaltMusic();
    Mix_FreeMusic(song);
}

void sound_songs_free_all(void) { sound_song_table.clear(release_song); }

int sound_song_play(int handle, int loops) {
    if (handle == -1) return -1;
    Mix_Music *song = playable_song(handle);
    if (!song) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Play song called with invalid handle\n");
        return -1;
    }
    const int result = Mix_PlayMusic(song, loops);
    if (result == -1) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s", SDL_GetError());
        return -1;
    }
    return result;
}

int sound_song_fade_in(int handle, int loops, int ms) {
    Mix_Music *song = playable_song(handle);
    if (!song) return -1;
    return Mix_FadeInMusic(song, loops, ms);
}

int sound_music_fade_out(int ms) { return sound_active() ? Mix_FadeOutMusic(ms) : 0; }

void sound_music_stop(void) {
    if (sound_active()) Mix_HaltMusic();
}

void sound_music_pause(void) {
    if (sound_active()) Mix_PauseMusic();
}

void sound_music_resume(void) {
    if (sound_active()) Mix_ResumeMusic();
}

int sound_music_set_volume(int volume) {
    if (!sound_ensure_open()) return -1;
    Mix_VolumeMusic(clamp_volume(volume));
    return 0;
}

int sound_music_playing(void) { return sound_active() ? Mix_PlayingMusic() : 0; }

int sound_music_set_position(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return -1;
    return Mix_SetMusicPosition(seconds);
}
