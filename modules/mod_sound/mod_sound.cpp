// mod_sound natives and runtime entries (see mod_sound.h).
#include "modules/mod_sound/mod_sound.h"

#include <cstring>

#include "core/bgload.h"
#include "core/string_pool.h"
#include "core/fixup.h"
#include "media/sound.h"
#include "modules/modules.h"
#include "modules/native_args.h"

namespace {

// Indexes of mod_sound_globals_fixup.
enum { FIXUP_FREQ, FIXUP_MODE, FIXUP_CHANNELS };

// Gives null unless the bound variable is exactly 4 bytes wide, so a setting of another size is
// never accessed as an INT.
uint8_t *bound_int(const DlVarFixup &f) { return f.size == 4 ? fixup_global_bytes(f, 4) : nullptr; }

// Loads on this thread; the path's reference is released.
int load_now(int (*loader)(const char *), int path_id) {
    // An id without text becomes an empty path, so the loader is never handed null.
    const char *path = string_get(path_id);
    const int handle = loader(path ? path : "");
    // Released only after the loader returns, because path points at text owned by the string
    // pool.
    string_discard(path_id);
    return handle;
}

// The program INT variable at a VM address, or null.
uint8_t *int_var(int addr) { return vm_ptr_checked((uint32_t)addr, 4); }

// Parameter words are ints, so a float arrives as its bit pattern: the word 0x3FC00000 is 1.5, not
// a large integer.
float float_param(int word) { return float_from_bits(word); }

}  // namespace

int modsound_sound_init(Instance *, int *) { return sound_init(); }

int modsound_sound_close(Instance *, int *) {
    sound_close();
    return 0;
}

// ---- Songs ---------------------------------------------------------------

int modsound_song_load(Instance *, int *params) { return load_now(sound_song_load, params[0]); }

// Hands over the whole parameter array instead of a path, so the path's reference is not released
// here as load_now does.
int modsound_song_load_bg(Instance *, int *params) { return bgload(sound_song_load, params); }

// Song handles start at 1; 0 and negative values answer -1 without reaching the engine.
int modsound_song_unload(Instance *, int *params) {
    if (params[0] < 1) return -1;
    sound_song_unload(params[0]);
    return 0;
}

// Takes the address of the variable holding the handle and zeroes it after unloading. With 5
// stored, the first call unloads song 5 and answers 0; a second call reads 0 and answers -1.
int modsound_song_unload_var(Instance *, int *params) {
    uint8_t *var = int_var(params[0]);
    if (!var) return -1;
    // Read through the bgload helper because the variable may be the one a background load
    // delivers its handle to.
    const int handle = bgload_result_read(var);
    if (handle <= 0) return -1;
    sound_song_unload(handle);
    // Cleared after the unload, with release ordering, so a thread that acquires the 0 also sees
    // the effects of the unload.
    mem_store_release(var, 0);
    return 0;
}

int modsound_song_play(Instance *, int *params) { return sound_song_play(params[0], params[1]); }

int modsound_song_stop(Instance *, int *) {
    sound_music_stop();
    return 0;
}

int modsound_song_pause(Instance *, int *) {
    sound_music_pause();
    return 0;
}

int modsound_song_resume(Instance *, int *) {
    sound_music_resume();
    return 0;
}

int modsound_song_set_volume(Instance *, int *params) { return sound_music_set_volume(params[0]); }

int modsound_song_is_playing(Instance *, int *) { return sound_music_playing(); }

int modsound_music_fade_in(Instance *, int *params) {
    return sound_song_fade_in(params[0], params[1], params[2]);
}

int modsound_music_fade_out(Instance *, int *params) { return sound_music_fade_out(params[0]); }

// The position arrives as float bits and is widened to double for the engine.
int modsound_music_set_position(Instance *, int *params) {
    return sound_music_set_position((double)float_param(params[0]));
}

// ---- Sounds --------------------------------------------------------------

int modsound_sound_load(Instance *, int *params) { return load_now(sound_effect_load, params[0]); }

int modsound_sound_load_bg(Instance *, int *params) { return bgload(sound_effect_load, params); }

// Unlike songs, only -1 is refused here; 0 is passed on as a handle.
int modsound_sound_unload(Instance *, int *params) {
    if (params[0] == -1) return -1;
    sound_effect_unload(params[0]);
    return 0;
}

// Same steps as the song version, but with the sound rule for handles: only a stored -1 is
// refused, and the variable then keeps its value.
int modsound_sound_unload_var(Instance *, int *params) {
    uint8_t *var = int_var(params[0]);
    if (!var) return -1;
    const int handle = bgload_result_read(var);
    if (handle == -1) return -1;
    sound_effect_unload(handle);
    mem_store_release(var, 0);
    return 0;
}

// The form without a channel passes SOUND_ALL_CHANNELS where modsound_sound_play_channel passes
// the caller's choice.
int modsound_sound_play(Instance *, int *params) {
    return sound_effect_play(params[0], params[1], SOUND_ALL_CHANNELS);
}

int modsound_sound_play_channel(Instance *, int *params) {
    return sound_effect_play(params[0], params[1], params[2]);
}

int modsound_sound_stop(Instance *, int *params) { return sound_channel_stop(params[0]); }
int modsound_sound_pause(Instance *, int *params) { return sound_channel_pause(params[0]); }
int modsound_sound_resume(Instance *, int *params) { return sound_channel_resume(params[0]); }
int modsound_sound_is_playing(Instance *, int *params) { return sound_channel_playing(params[0]); }

int modsound_wav_set_volume(Instance *, int *params) {
    return sound_effect_set_volume(params[0], params[1]);
}

// ---- Channels --------------------------------------------------------------

int modsound_channel_set_volume(Instance *, int *params) {
    return sound_channel_set_volume(params[0], params[1]);
}

int modsound_channels_reserve(Instance *, int *params) { return sound_channels_reserve(params[0]); }

int modsound_channel_set_panning(Instance *, int *params) {
    return sound_channel_set_panning(params[0], params[1], params[2]);
}

int modsound_channel_set_position(Instance *, int *params) {
    return sound_channel_set_position(params[0], params[1], params[2]);
}

int modsound_channel_set_distance(Instance *, int *params) {
    return sound_channel_set_distance(params[0], params[1]);
}

int modsound_stereo_reverse(Instance *, int *params) {
    return sound_channel_reverse_stereo(params[0], params[1]);
}

// ---- Runtime entries -------------------------------------------------------

void mod_sound_module_initialize(void) {
    // The settings are handed over before sound_startup so that they are in place when it runs.
    // Their order is frequency, mode, channels, and an unbound one is null.
    sound_use_settings({bound_int(mod_sound_globals_fixup[FIXUP_FREQ]),
                        bound_int(mod_sound_globals_fixup[FIXUP_MODE]),
                        bound_int(mod_sound_globals_fixup[FIXUP_CHANNELS])});
    sound_startup();
}

// Undoes initialization in reverse: the engine shuts down while the settings pointers are still
// set, then they are dropped so none is left pointing into the program's globals.
void mod_sound_module_finalize(void) {
    sound_shutdown();
    sound_use_settings({nullptr, nullptr, nullptr});
}
