// mod_sound: the sound and music functions programs call. Each native
// unpacks its parameter words and calls the engine of media/sound.h;
// loaders with a variable pointer ("SP") load on a background thread.
// Handles are the engine's small integers; pointer parameters are VM
// addresses of program INT variables, refused (-1) when not valid memory.
#pragma once

#include "core/sysproc.h"

int modsound_sound_init(Instance *caller, int *params);
int modsound_sound_close(Instance *caller, int *params);

int modsound_song_load(Instance *caller, int *params);
int modsound_song_load_bg(Instance *caller, int *params);
int modsound_song_unload(Instance *caller, int *params);
int modsound_song_unload_var(Instance *caller, int *params);
int modsound_song_play(Instance *caller, int *params);
int modsound_song_stop(Instance *caller, int *params);
int modsound_song_pause(Instance *caller, int *params);
int modsound_song_resume(Instance *caller, int *params);
int modsound_song_set_volume(Instance *caller, int *params);
int modsound_song_is_playing(Instance *caller, int *params);
int modsound_music_fade_in(Instance *caller, int *params);
int modsound_music_fade_out(Instance *caller, int *params);
int modsound_music_set_position(Instance *caller, int *params);

int modsound_sound_load(Instance *caller, int *params);
int modsound_sound_load_bg(Instance *caller, int *params);
int modsound_sound_unload(Instance *caller, int *params);
int modsound_sound_unload_var(Instance *caller, int *params);
int modsound_sound_play(Instance *caller, int *params);
int modsound_sound_play_channel(Instance *caller, int *params);
int modsound_sound_stop(Instance *caller, int *params);
int modsound_sound_pause(Instance *caller, int *params);
int modsound_sound_resume(Instance *caller, int *params);
int modsound_sound_is_playing(Instance *caller, int *params);
int modsound_wav_set_volume(Instance *caller, int *params);

int modsound_channel_set_volume(Instance *caller, int *params);
int modsound_channels_reserve(Instance *caller, int *params);
int modsound_channel_set_panning(Instance *caller, int *params);
int modsound_channel_set_position(Instance *caller, int *params);
int modsound_channel_set_distance(Instance *caller, int *params);
int modsound_stereo_reverse(Instance *caller, int *params);

// Module start: the device settings come from the bound globals
// `sound_freq`, `sound_mode` and `sound_channels` (defaults where unbound),
// and SDL's audio subsystem is started. Module end frees every song and
// sound, closes the device and stops the audio subsystem.
void mod_sound_module_initialize(void);
void mod_sound_module_finalize(void);
