// Sound effects and music over the audio mixer.
//
// Sounds (mixer chunks) are decoded completely when loaded and play on the
// mixer's channels; songs (mixer music) are streamed from their file while
// they play, one at a time. Programs hold both as small integer handles:
// a handle is a table index + 1, so 0 is "no object" and never valid, and an
// unloaded handle is reused by a later load. Files come through the file
// layer, so plain files, assets and files packed in the program image all
// load alike.
//
// The device opens lazily (sound_init) with a format taken from three
// program variables; functions marked "opens" below open it on demand, the
// others answer their "closed" value while it is closed. Channel numbers
// are checked before they reach the mixer: -1 means every channel where the
// function allows it, anything else outside 0 .. channels-1 is refused.
//
// Threads: loaders may run on background-load threads; the handle tables
// are guarded by the registry lock and the device by a lock of its own.
// Everything else runs on the main thread.
#pragma once

#include <cstdint>

constexpr int SOUND_MODE_MONO = 0;
constexpr int SOUND_MODE_STEREO = 1;
constexpr int SOUND_ALL_CHANNELS = -1;
constexpr int SOUND_MAX_CHANNELS = 32;   // most mixing channels ever allocated
constexpr int SOUND_MAX_VOLUME = 128;

// ---- Device (sound_device.cpp) ----------------------------------------

// The program variables the device settings are read from when it opens;
// a null pointer reads its default (44100 Hz, stereo, 8 channels). After
// opening, `channels` receives the number of channels allocated.
// The pointers are host addresses inside program memory, at any alignment.
struct SoundSettings {
    void *freq;
    void *mode;
    void *channels;
};
void sound_use_settings(const SoundSettings &settings);

// Opens the device unless it is open: rate 11025, 22050 or 44100 Hz (the
// nearest step at or above the requested rate, capped at 44100), signed
// 16-bit samples, mode + 1 output channels, min(channels, 32) mixing
// channels. 0 on success (also when already open), -1 with a logged error.
int sound_init(void);
// Closes the device if it is open; loaded songs and sounds stay loaded.
void sound_close(void);
bool sound_active(void);
// sound_init() unless open; true when the device is open afterwards.
bool sound_ensure_open(void);

// The rate and chunk size (sample frames) opened for a requested rate.
int sound_rate_for(int requested);
int sound_chunk_for_rate(int rate);

// True for a channel of the open device (or -1 when `allow_all`).
bool sound_channel_valid(int channel, bool allow_all);

// ---- Songs (sound_songs.cpp) -------------------------------------------

// Opens; the song's handle, or 0 (unreadable file: silently; undecodable:
// logged). Safe on any thread.
int sound_song_load(const char *path);
// Halts whatever music plays, then frees the song; unknown handles are
// ignored.
void sound_song_unload(int handle);
// (handle, loops; -1 forever): 0, or -1. Handle -1 fails silently, other
// bad handles and a closed device are logged.
int sound_song_play(int handle, int loops);
int sound_song_fade_in(int handle, int loops, int ms);
int sound_music_fade_out(int ms);        // the mixer's answer; 0 when closed
void sound_music_stop(void);
void sound_music_pause(void);
void sound_music_resume(void);
int sound_music_set_volume(int volume);  // opens; clamped to 0..128; 0 or -1
int sound_music_playing(void);           // 0 when closed
// Seconds from the start; -1 when nothing plays or `seconds` is not a
// finite value >= 0.
int sound_music_set_position(double seconds);

// ---- Sounds and channels (sound_effects.cpp) -----------------------------

// Opens; the sound's handle, or 0 as for songs. Safe on any thread.
int sound_effect_load(const char *path);
// Frees the sound (channels playing it stop); unknown handles are ignored.
void sound_effect_unload(int handle);
// (handle, loops, channel; -1 the first free one): the channel, or -1.
int sound_effect_play(int handle, int loops, int channel);
// The previous volume of the sound, or -1 for a bad handle.
int sound_effect_set_volume(int handle, int volume);

// Halt, pause and resume a playing channel (-1: every channel, when any
// plays): 0, or -1 when it is not playing or the device is closed.
int sound_channel_stop(int channel);
int sound_channel_pause(int channel);
int sound_channel_resume(int channel);
// Whether the channel plays (for -1: how many do); 0 when closed.
int sound_channel_playing(int channel);
// Opens; the previous volume (average for -1), or -1.
int sound_channel_set_volume(int channel, int volume);
// Opens; reserves the first `count` channels (negative counts as 0) from
// automatic allocation; the number reserved, or -1.
int sound_channels_reserve(int count);

// Effects of a playing channel (opens): 0 when applied, -1 when the
// channel is not playing (or is not one channel).
int sound_channel_set_panning(int channel, int left, int right);  // low 8 bits each
int sound_channel_set_position(int channel, int angle, int distance);  // 16-bit angle, 8-bit distance
int sound_channel_set_distance(int channel, int distance);        // low 8 bits
int sound_channel_reverse_stereo(int channel, int flip);

// ---- Lifetime (sound_device.cpp) ---------------------------------------

// Starts the audio subsystem if it is not running.
void sound_startup(void);
// Halts the music, frees every song and sound, closes the device, forgets
// both tables and stops the audio subsystem.
void sound_shutdown(void);
