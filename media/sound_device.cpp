// The audio device: lazy opening from the program's settings, closing,
// channel checks, and the module's start and end.
//
// Opening and closing hold the device lock, so a background load opening
// the device and the main thread doing the same open it once. The settings
// words live in program memory and may be written by the main thread while
// a loader thread reads them: they are read and written atomically.
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <mutex>

#include "core/vm_access.h"
#include "media/sound.h"
#include "media/sound_handles.h"

namespace {

constexpr int DEFAULT_FREQ = 44100;
constexpr int DEFAULT_MODE = SOUND_MODE_STEREO;
constexpr int DEFAULT_CHANNELS = 8;
constexpr int MAX_OUTPUT_CHANNELS = 8;

std::mutex device_mutex;
std::atomic<bool> device_open{false};
SoundSettings settings{nullptr, nullptr, nullptr};

int read_setting(const void *word, int fallback) { return word ? mem_load_acquire(word) : fallback; }

// SDL picks its sample converters on the first conversion without a lock,
// so two loads converting for the first time at once can find them unset.
// One conversion set up here, before the device counts as open, settles
// that before any load can run.
void settle_converters(void) {
    SDL_AudioCVT cvt;
    SDL_BuildAudioCVT(&cvt, AUDIO_S16LSB, 1, 11025, AUDIO_F32SYS, 2, 44100);
}

// Output channels for a mode: mode + 1, kept within what a device can have.
int output_channels(int mode) {
    const long long n = (long long)mode + 1;
    return n < 1 ? 1 : n > MAX_OUTPUT_CHANNELS ? MAX_OUTPUT_CHANNELS : (int)n;
}

}  // namespace

void sound_use_settings(const SoundSettings &s) { settings = s; }

int sound_rate_for(int requested) {
    if (requested >= 22051) return 44100;
    if (requested >= 11026) return 22050;
    return 11025;
}

int sound_chunk_for_rate(int rate) { return rate * 1024 / 22050; }

int sound_init(void) {
    std::lock_guard<std::mutex> lock(device_mutex);
    if (device_open.load()) return 0;
    const int rate = sound_rate_for(read_setting(settings.freq, DEFAULT_FREQ));
    const int outputs = output_channels(read_setting(settings.mode, DEFAULT_MODE));
    if (Mix_OpenAudio(rate, AUDIO_S16LSB, outputs, sound_chunk_for_rate(rate)) < 0) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "[SOUND] Couldn't initialize sound: %s\n",
                     SDL_GetError());
        device_open.store(false);
        return -1;
    }
    settle_converters();
    int wanted = read_setting(settings.channels, DEFAULT_CHANNELS);
    if (wanted < 0 || wanted > SOUND_MAX_CHANNELS) wanted = SOUND_MAX_CHANNELS;
    Mix_AllocateChannels(wanted);
    if (settings.channels) mem_store_release(settings.channels, Mix_AllocateChannels(-1));
    device_open.store(true);
    return 0;
}

void sound_close(void) {
    std::lock_guard<std::mutex> lock(device_mutex);
    if (!device_open.load()) return;
    Mix_CloseAudio();
    device_open.store(false);
}

bool sound_active(void) { return device_open.load(); }

bool sound_ensure_open(void) { return device_open.load() || sound_init() == 0; }

// The mixer keeps no channel array while closed and does not check channel
// numbers below -1 itself, so every channel argument passes here first.
bool sound_channel_valid(int channel, bool allow_all) {
    if (!device_open.load()) return false;
    if (channel == SOUND_ALL_CHANNELS) return allow_all;
    return channel >= 0 && channel < Mix_AllocateChannels(-1);
}

void sound_startup(void) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
        SDL_Log("[SOUND] audio not available yet: %s\n", SDL_GetError());
}

void sound_shutdown(void) {
    if (device_open.load()) Mix_HaltMusic();
    sound_songs_free_all();
    sound_effects_free_all();
    sound_close();
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
