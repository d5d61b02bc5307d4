// Sounds (mixer chunks, decoded whole at load; their stream is closed
// then) and the mixer channels they play on.
#include <SDL.h>
#include <SDL_mixer.h>

#include "media/sound.h"
#include "media/sound_handles.h"

namespace {

// The 1 hands the stream to the mixer to close; the shared loading path watches that close to
// learn whether a failed decode already did it.
void *decode_effect(SDL_RWops *rw) { return Mix_LoadWAV_RW(rw, 1); }
void release_effect(void *chunk) { Mix_FreeChunk((Mix_Chunk *)chunk); }

// The mixer takes a negative volume as a query that changes nothing, so clamping makes -5 silence
// the target; 200 becomes 128.
int clamp_volume(int volume) {
    return volume < 0 ? 0 : volume > SOUND_MAX_VOLUME ? SOUND_MAX_VOLUME : volume;
}

// Applies `action` to a playing channel (or to all when -1 and any plays).
int on_playing_channel(int channel, void (*action)(int)) {
    // For -1 Mix_Playing counts the playing channels: with three playing, `action` runs once with
    // -1; with none the answer is -1.
    if (!sound_channel_valid(channel, true) || !Mix_Playing(channel)) return -1;
    action(channel);
    return 0;
}

void halt_channel(int channel) { Mix_HaltChannel(channel); }
void pause_channel(int channel) { Mix_Pause(channel); }
void resume_channel(int channel) { Mix_Resume(channel); }

// Effects apply to one playing channel; the device opens if needed.
bool effect_target(int channel) {
    // Opening must come first, because no channel is valid while the device is closed.
    return sound_ensure_open() && sound_channel_valid(channel, false) && Mix_Playing(channel);
}

}  // namespace

int sound_effect_load(const char *path) {
    return sound_load_into(sound_effect_table, path, decode_effect, release_effect);
}

void sound_effect_unload(int handle) {
    // The entry is emptied before the chunk is freed, so no later lookup can return the freed
    // pointer, and a second unload finds null.
    Mix_Chunk *chunk = (Mix_Chunk *)sound_effect_table.take(handle);
    if (chunk) Mix_FreeChunk(chunk);
}

void sound_effects_free_all(void) { sound_effect_table.clear(release_effect); }

int sound_effect_play(int handle, int loops, int channel) {
    Mix_Chunk *chunk = (Mix_Chunk *)sound_effect_table.get(handle);
    // This does not open the device: a sound still loaded after sound_close answers -1 here.
    if (!chunk || !sound_channel_valid(channel, true)) return -1;
    // `loops` counts repeats after the first pass, so 0 plays once; the final -1 sets no time
    // limit.
    return Mix_PlayChannelTimed(channel, chunk, loops, -1);
}

int sound_effect_set_volume(int handle, int volume) {
    Mix_Chunk *chunk = (Mix_Chunk *)sound_effect_table.get(handle);
    if (!chunk) return -1;
    return Mix_VolumeChunk(chunk, clamp_volume(volume));
}

int sound_channel_stop(int channel) { return on_playing_channel(channel, halt_channel); }
int sound_channel_pause(int channel) { return on_playing_channel(channel, pause_channel); }
int sound_channel_resume(int channel) { return on_playing_channel(channel, resume_channel); }

int sound_channel_playing(int channel) {
    return sound_channel_valid(channel, true) ? Mix_Playing(channel) : 0;
}

int sound_channel_set_volume(int channel, int volume) {
    if (!sound_ensure_open() || !sound_channel_valid(channel, true)) return -1;
    // The mixer averages over all channels for -1: with none there is nothing to set.
    if (channel == SOUND_ALL_CHANNELS && Mix_AllocateChannels(-1) == 0) return 0;
    return Mix_Volume(channel, clamp_volume(volume));
}

int sound_channels_reserve(int count) {
    if (!sound_ensure_open()) return -1;
    return Mix_ReserveChannels(count < 0 ? 0 : count);
}

int sound_channel_set_panning(int channel, int left, int right) {
    if (!effect_target(channel)) return -1;
    // The casts keep the low 8 bits, so 256 becomes 0 and 300 becomes 44. The mixer's own answer
    // is not passed on.
    Mix_SetPanning(channel, (Uint8)left, (Uint8)right);
    return 0;
}

int sound_channel_set_position(int channel, int angle, int distance) {
    if (!effect_target(channel)) return -1;
    // The angle wraps to signed 16 bits: 40000 arrives as -25536.
    Mix_SetPosition(channel, (Sint16)angle, (Uint8)distance);
    return 0;
}

int sound_channel_set_distance(int channel, int distance) {
    if (!effect_target(channel)) return -1;
    Mix_SetDistance(channel, (Uint8)distance);
    return 0;
}

int sound_channel_reverse_stereo(int channel, int flip) {
    if (!effect_target(channel)) return -1;
    Mix_SetReverseStereo(channel, flip);
    return 0;
}
