// The sound of video playback on OpenAL: device and context, the source,
// and the buffers that carry decoded packets to it.
//
// Up to 11 buffers are created before the first one is reused; from then
// on each packet takes back a buffer the source has finished with, and only
// creates another when none is free. A source that ran out of data stops;
// the next packet restarts it.
#include <SDL.h>

#include "media/video_playback.h"

ALCdevice *audio_device;
ALCcontext *audio_context;

namespace {

constexpr int BUFFERS_BEFORE_REUSE = 10;
int buffers_created;   // never decreases

#define LOG_ERROR(...) SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, __VA_ARGS__)

// Deletes every buffer the source has finished playing.
void release_processed(ALuint source) {
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) break;
        alDeleteBuffers(1, &buffer);
    }
}

// A buffer for the next packet; false on an OpenAL error.
bool next_buffer(ALuint source, ALuint *buffer) {
    alGetError();
    if (buffers_created > BUFFERS_BEFORE_REUSE) {
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        if (processed > 0) {
            alSourceUnqueueBuffers(source, 1, buffer);
            if (alGetError() == AL_NO_ERROR) return true;
        }
    }
    alGenBuffers(1, buffer);
    buffers_created++;
    return alGetError() == AL_NO_ERROR;
}

// The OpenAL format and rate for a packet.
void packet_format(const THEORAPLAY_AudioPacket *p, ALenum *format, ALsizei *rate) {
    *rate = p->freq;
    if (p->channels == 2) {
        *format = alGetEnumValue("AL_FORMAT_STEREO_FLOAT32");
        return;
    }
    *format = alGetEnumValue("AL_FORMAT_MONO_FLOAT32");
    if (p->channels != 1) {
        LOG_ERROR("Cannot play audio with %d channels, expect weirdness\n", p->channels);
        *rate = p->freq * p->channels;
    }
}

} // namespace

void video_sound_open() {
    alGetError();
    audio_device = alcOpenDevice(nullptr);
    if (!audio_device) {
        LOG_ERROR("Audio initialization failed!\n");
        return;
    }
    audio_context = alcCreateContext(audio_device, nullptr);
    if (!audio_context) {
        LOG_ERROR("Audio context creation failed\n");
        alcCloseDevice(audio_device);
        audio_device = nullptr;
        return;
    }
    alcMakeContextCurrent(audio_context);
    if (!alIsExtensionPresent("AL_EXT_FLOAT32")) {
        LOG_ERROR("OpenAL Extension AL_EXT_FLOAT32 not present, refusing to initialise\n");
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(audio_context);
        audio_context = nullptr;
    }
}

void video_sound_close() {
    if (audio_context) {
        if (!alcMakeContextCurrent(nullptr)) LOG_ERROR("OpenAL error resetting default context\n");
        alcDestroyContext(audio_context);
        audio_context = nullptr;
    }
    if (audio_device) {
        if (!alcCloseDevice(audio_device)) LOG_ERROR("OpenAL error closing audio device\n");
        audio_device = nullptr;
    }
}

bool video_sound_new_source(ALuint *source) {
    if (audio_context) {
        alGetError();
        alGenSources(1, source);
    }
    if (!audio_context || alGetError() != AL_NO_ERROR) {
        LOG_ERROR("Audio source creation failed\n");
        return false;
    }
    alSourcef(*source, AL_PITCH, 1.0f);
    alSourcef(*source, AL_GAIN, 1.0f);
    alSource3f(*source, AL_POSITION, 0, 0, 0);
    alSource3f(*source, AL_VELOCITY, 0, 0, 0);
    alSourcei(*source, AL_LOOPING, AL_FALSE);
    return true;
}

void video_sound_delete_source(ALuint source) {
    if (!audio_context) return;
    release_processed(source);
    alGetError();
    alDeleteSources(1, &source);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) LOG_ERROR("OpenAL error deleting source: %x, %s\n", error, alGetString(error));
}

void video_sound_feed(ALuint source, const THEORAPLAY_AudioPacket *p) {
    ALuint buffer = 0;
    if (audio_context && next_buffer(source, &buffer)) {
        ALenum format;
        ALsizei rate;
        packet_format(p, &format, &rate);
        alBufferData(buffer, format, p->samples, (ALsizei)((size_t)p->channels * p->frames * sizeof(float)), rate);
        ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            LOG_ERROR("Audio buffer data copying failed: %s\n", alGetString(error));
            alDeleteBuffers(1, &buffer);
        } else {
            alSourceQueueBuffers(source, 1, &buffer);
            ALint state = 0;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED) {
                release_processed(source);
                alSourcePlay(source);
            }
        }
    }
    THEORAPLAY_freeAudio(p);
}
