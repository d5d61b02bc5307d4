// The sound mixer library, opened at its first use (lazy_library.h): the
// mixer and its codecs bring in dozens of shared libraries whose loading
// costs more than the rest of start-up together, and most games open the
// sound device late or never. Without the library every call fails as the
// mixer's own failures do (-1, none or nothing).
#include <SDL.h>
#include <SDL_mixer.h>

#include "media/lazy_library.h"

namespace {

// One handle and one once flag serve every function below, so whichever is called first pays for
// loading and the others reuse the outcome. The last string completes the error text: a function
// missing from an opened library gives "The sound mixer library is not available (Mix_OpenAudio)".
LazyLibrary mixer{"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so", "sound mixer library"};

using PostMix = void(SDLCALL *)(void *udata, Uint8 *stream, int len);

}  // namespace

// Both `params` and `args` carry their own parentheses, since they are pasted straight after the
// function's name and after `real`. `failure` is pasted after `return`, so a void function passes
// void(), an expression of type void that it may legally return. Each function keeps its pointer
// in a local static, set once even when threads race, so a null result also stays for the rest of
// the run.
#define MIXER_FUNCTION(ret, name, params, args, failure) LAZY_FUNCTION(mixer, ret, name, params, args, failure)

// Each failure value must read as failure or as "nothing there" to the callers. The -1 here sends
// sound_init into its error branch, which leaves the device closed, and loaders then answer handle
// 0. The panning, position and distance calls use 0 because the mixer reports success there with
// nonzero. The signatures must match SDL_mixer.h, or these definitions clash with its
// declarations.
MIXER_FUNCTION(int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
               (frequency, format, channels, chunksize), -1)
MIXER_FUNCTION(void, Mix_CloseAudio, (void), (), void())
MIXER_FUNCTION(int, Mix_QuerySpec, (int *frequency, Uint16 *format, int *channels), (frequency, format, channels), 0)
MIXER_FUNCTION(int, Mix_AllocateChannels, (int numchans), (numchans), 0)
MIXER_FUNCTION(int, Mix_ReserveChannels, (int num), (num), 0)
MIXER_FUNCTION(Mix_Chunk *, Mix_LoadWAV_RW, (SDL_RWops * src, int freesrc), (src, freesrc), nullptr)
MIXER_FUNCTION(Mix_Music *, Mix_LoadMUS_RW, (SDL_RWops * src, int freesrc), (src, freesrc), nullptr)
MIXER_FUNCTION(void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk), void())
MIXER_FUNCTION(void, Mix_FreeMusic, (Mix_Music * music), (music), void())
MIXER_FUNCTION(int, Mix_PlayChannelTimed, (int channel, Mix_Chunk *chunk, int loops, int ticks),
               (channel, chunk, loops, ticks), -1)
MIXER_FUNCTION(int, Mix_HaltChannel, (int channel), (channel), -1)
MIXER_FUNCTION(int, Mix_Playing, (int channel), (channel), 0)
MIXER_FUNCTION(void, Mix_Pause, (int channel), (channel), void())
MIXER_FUNCTION(void, Mix_Resume, (int channel), (channel), void())
MIXER_FUNCTION(int, Mix_Paused, (int channel), (channel), 0)
MIXER_FUNCTION(int, Mix_Volume, (int channel, int volume), (channel, volume), -1)
MIXER_FUNCTION(int, Mix_VolumeChunk, (Mix_Chunk * chunk, int volume), (chunk, volume), -1)
MIXER_FUNCTION(int, Mix_SetPanning, (int channel, Uint8 left, Uint8 right), (channel, left, right), 0)
MIXER_FUNCTION(int, Mix_SetPosition, (int channel, Sint16 angle, Uint8 distance), (channel, angle, distance), 0)
MIXER_FUNCTION(int, Mix_SetDistance, (int channel, Uint8 distance), (channel, distance), 0)
MIXER_FUNCTION(int, Mix_SetReverseStereo, (int channel, int flip), (channel, flip), 0)
MIXER_FUNCTION(void, Mix_SetPostMix, (PostMix mix_func, void *arg), (mix_func, arg), void())
MIXER_FUNCTION(int, Mix_PlayMusic, (Mix_Music * music, int loops), (music, loops), -1)
MIXER_FUNCTION(int, Mix_FadeInMusic, (Mix_Music * music, int loops, int ms), (music, loops, ms), -1)
MIXER_FUNCTION(int, Mix_FadeOutMusic, (int ms), (ms), 0)
MIXER_FUNCTION(Mix_Fading, Mix_FadingMusic, (void), (), MIX_NO_FADING)
MIXER_FUNCTION(int, Mix_HaltMusic, (void), (), 0)
MIXER_FUNCTION(void, Mix_PauseMusic, (void), (), void())
MIXER_FUNCTION(void, Mix_ResumeMusic, (void), (), void())
MIXER_FUNCTION(int, Mix_PausedMusic, (void), (), 0)
MIXER_FUNCTION(int, Mix_PlayingMusic, (void), (), 0)
MIXER_FUNCTION(int, Mix_VolumeMusic, (int volume), (volume), -1)
MIXER_FUNCTION(int, Mix_SetMusicPosition, (double position), (position), -1)
