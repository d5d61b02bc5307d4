// The video decoding and video sound libraries, loaded when a game first
// plays a video.
//
// libtheora, libvorbis, libogg and OpenAL bring in dozens of shared
// libraries (cairo, the sound servers' clients ...) whose loading costs a
// good part of start-up, and most games never play a video. So the engine
// is not linked against them: it defines the functions it calls here, and
// each resolves its real function on its first call (each library is
// opened once, by the first of its functions). Without a library its
// functions fail as the library's own failures do (an error code, none or
// nothing), and SDL's error text says why.
#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>
#include <dlfcn.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <mutex>

#include "media/video_libraries.h"

namespace {

enum VideoLibrary { LIB_OGG, LIB_THEORA, LIB_VORBIS, LIB_OPENAL, LIB_COUNT };

struct LibraryNames {
    const char *soname, *devname;
};

constexpr LibraryNames library_names[LIB_COUNT] = {
    {"libogg.so.0", "libogg.so"},
    {"libtheoradec.so.1", "libtheoradec.so"},
    {"libvorbis.so.0", "libvorbis.so"},
    {"libopenal.so.1", "libopenal.so"},
};

void *library(VideoLibrary which) {
    static void *handles[LIB_COUNT];
    static std::once_flag once[LIB_COUNT];
    std::call_once(once[which], [which] {
        handles[which] = dlopen(library_names[which].soname, RTLD_NOW | RTLD_LOCAL);
        if (!handles[which]) handles[which] = dlopen(library_names[which].devname, RTLD_NOW | RTLD_LOCAL);
    });
    return handles[which];
}

void *library_function(VideoLibrary which, const char *name) {
    void *lib = library(which);
    void *f = lib ? dlsym(lib, name) : nullptr;
    if (!f)
        SDL_SetError("The video library %s is not available (%s)", library_names[which].soname,
                     lib ? name : dlerror());
    return f;
}

}  // namespace

bool video_libraries_available() {
    for (VideoLibrary which : {LIB_OGG, LIB_THEORA, LIB_VORBIS})
        if (!library(which)) {
            SDL_SetError("The video library %s is not available", library_names[which].soname);
            return false;
        }
    return true;
}

// Defines `name` with the header's signature: the real function of `lib`,
// found once.
#define VIDEO_FUNCTION(lib, ret, name, params, args, failure)         \
    extern "C" ret name params {                                      \
        static auto real = (decltype(&name))library_function(lib, #name); \
        if (!real) return failure;                                    \
        return real args;                                             \
    }

VIDEO_FUNCTION(LIB_OGG, int, ogg_page_bos, (const ogg_page *og), (og), 0)
VIDEO_FUNCTION(LIB_OGG, int, ogg_page_serialno, (const ogg_page *og), (og), 0)
VIDEO_FUNCTION(LIB_OGG, int, ogg_stream_clear, (ogg_stream_state *os), (os), 0)
VIDEO_FUNCTION(LIB_OGG, int, ogg_stream_init, (ogg_stream_state *os, int serialno), (os, serialno), -1)
VIDEO_FUNCTION(LIB_OGG, int, ogg_stream_packetout, (ogg_stream_state *os, ogg_packet *op), (os, op), 0)
VIDEO_FUNCTION(LIB_OGG, int, ogg_stream_packetpeek, (ogg_stream_state *os, ogg_packet *op), (os, op), 0)
VIDEO_FUNCTION(LIB_OGG, int, ogg_stream_pagein, (ogg_stream_state *os, ogg_page *og), (os, og), -1)
VIDEO_FUNCTION(LIB_OGG, char *, ogg_sync_buffer, (ogg_sync_state *oy, long size), (oy, size), nullptr)
VIDEO_FUNCTION(LIB_OGG, int, ogg_sync_clear, (ogg_sync_state *oy), (oy), 0)
VIDEO_FUNCTION(LIB_OGG, int, ogg_sync_init, (ogg_sync_state *oy), (oy), -1)
VIDEO_FUNCTION(LIB_OGG, int, ogg_sync_pageout, (ogg_sync_state *oy, ogg_page *og), (oy, og), -1)
VIDEO_FUNCTION(LIB_OGG, int, ogg_sync_wrote, (ogg_sync_state *oy, long bytes), (oy, bytes), -1)

VIDEO_FUNCTION(LIB_THEORA, void, th_comment_clear, (th_comment *tc), (tc), void())
VIDEO_FUNCTION(LIB_THEORA, void, th_comment_init, (th_comment *tc), (tc), void())
VIDEO_FUNCTION(LIB_THEORA, th_dec_ctx *, th_decode_alloc, (const th_info *info, const th_setup_info *setup),
               (info, setup), nullptr)
VIDEO_FUNCTION(LIB_THEORA, void, th_decode_free, (th_dec_ctx *dec), (dec), void())
VIDEO_FUNCTION(LIB_THEORA, int, th_decode_headerin,
               (th_info *info, th_comment *tc, th_setup_info **setup, ogg_packet *op), (info, tc, setup, op),
               TH_EFAULT)
VIDEO_FUNCTION(LIB_THEORA, int, th_decode_packetin, (th_dec_ctx *dec, const ogg_packet *op, ogg_int64_t *granpos),
               (dec, op, granpos), TH_EFAULT)
VIDEO_FUNCTION(LIB_THEORA, int, th_decode_ycbcr_out, (th_dec_ctx *dec, th_ycbcr_buffer ycbcr), (dec, ycbcr),
               TH_EFAULT)
VIDEO_FUNCTION(LIB_THEORA, ogg_int64_t, th_granule_frame, (void *encdec, ogg_int64_t granpos), (encdec, granpos),
               -1)
VIDEO_FUNCTION(LIB_THEORA, void, th_info_clear, (th_info *info), (info), void())
VIDEO_FUNCTION(LIB_THEORA, void, th_info_init, (th_info *info), (info), void())
VIDEO_FUNCTION(LIB_THEORA, void, th_setup_free, (th_setup_info *setup), (setup), void())

VIDEO_FUNCTION(LIB_VORBIS, int, vorbis_block_clear, (vorbis_block *vb), (vb), 0)
VIDEO_FUNCTION(LIB_VORBIS, int, vorbis_block_init, (vorbis_dsp_state *v, vorbis_block *vb), (v, vb), -1)
VIDEO_FUNCTION(LIB_VORBIS, void, vorbis_comment_clear, (vorbis_comment *vc), (vc), void())
VIDEO_FUNCTION(LIB_VORBIS, void, vorbis_comment_init, (vorbis_comment *vc), (vc), void())
VIDEO_FUNCTION(LIB_VORBIS, void, vorbis_dsp_clear, (vorbis_dsp_state *v), (v), void())
VIDEO_FUNCTION(LIB_VORBIS, void, vorbis_info_clear, (vorbis_info *vi), (vi), void())
VIDEO_FUNCTION(LIB_VORBIS, void, vorbis_info_init, (vorbis_info *vi), (vi), void())
VIDEO_FUNCTION(LIB_VORBIS, int, vorbis_synthesis, (vorbis_block *vb, ogg_packet *op), (vb, op), OV_EFAULT)
VIDEO_FUNCTION(LIB_VORBIS, int, vorbis_synthesis_blockin, (vorbis_dsp_state *v, vorbis_block *vb), (v, vb),
               OV_EFAULT)
VIDEO_FUNCTION(LIB_VORBIS, int, vorbis_synthesis_headerin, (vorbis_info *vi, vorbis_comment *vc, ogg_packet *op),
               (vi, vc, op), OV_EFAULT)
VIDEO_FUNCTION(LIB_VORBIS, int, vorbis_synthesis_idheader, (ogg_packet *op), (op), 0)
VIDEO_FUNCTION(LIB_VORBIS, int, vorbis_synthesis_init, (vorbis_dsp_state *v, vorbis_info *vi), (v, vi), OV_EFAULT)
VIDEO_FUNCTION(LIB_VORBIS, int, vorbis_synthesis_pcmout, (vorbis_dsp_state *v, float ***pcm), (v, pcm), 0)
VIDEO_FUNCTION(LIB_VORBIS, int, vorbis_synthesis_read, (vorbis_dsp_state *v, int samples), (v, samples), OV_EFAULT)

VIDEO_FUNCTION(LIB_OPENAL, void, alBufferData, (ALuint buffer, ALenum format, const ALvoid *data, ALsizei size,
               ALsizei freq), (buffer, format, data, size, freq), void())
VIDEO_FUNCTION(LIB_OPENAL, void, alDeleteBuffers, (ALsizei n, const ALuint *buffers), (n, buffers), void())
VIDEO_FUNCTION(LIB_OPENAL, void, alDeleteSources, (ALsizei n, const ALuint *sources), (n, sources), void())
VIDEO_FUNCTION(LIB_OPENAL, void, alGenBuffers, (ALsizei n, ALuint *buffers), (n, buffers), void())
VIDEO_FUNCTION(LIB_OPENAL, void, alGenSources, (ALsizei n, ALuint *sources), (n, sources), void())
VIDEO_FUNCTION(LIB_OPENAL, ALenum, alGetEnumValue, (const ALchar *ename), (ename), 0)
VIDEO_FUNCTION(LIB_OPENAL, ALenum, alGetError, (void), (), AL_INVALID_OPERATION)
VIDEO_FUNCTION(LIB_OPENAL, void, alGetSourcei, (ALuint source, ALenum param, ALint *value), (source, param, value),
               void())
VIDEO_FUNCTION(LIB_OPENAL, const ALchar *, alGetString, (ALenum param), (param), "OpenAL is not available")
VIDEO_FUNCTION(LIB_OPENAL, ALboolean, alIsExtensionPresent, (const ALchar *extname), (extname), AL_FALSE)
VIDEO_FUNCTION(LIB_OPENAL, void, alSource3f, (ALuint source, ALenum param, ALfloat v1, ALfloat v2, ALfloat v3),
               (source, param, v1, v2, v3), void())
VIDEO_FUNCTION(LIB_OPENAL, void, alSourcePlay, (ALuint source), (source), void())
VIDEO_FUNCTION(LIB_OPENAL, void, alSourceQueueBuffers, (ALuint source, ALsizei nb, const ALuint *buffers),
               (source, nb, buffers), void())
VIDEO_FUNCTION(LIB_OPENAL, void, alSourceStop, (ALuint source), (source), void())
VIDEO_FUNCTION(LIB_OPENAL, void, alSourceUnqueueBuffers, (ALuint source, ALsizei nb, ALuint *buffers),
               (source, nb, buffers), void())
VIDEO_FUNCTION(LIB_OPENAL, void, alSourcef, (ALuint source, ALenum param, ALfloat value), (source, param, value),
               void())
VIDEO_FUNCTION(LIB_OPENAL, void, alSourcei, (ALuint source, ALenum param, ALint value), (source, param, value),
               void())
VIDEO_FUNCTION(LIB_OPENAL, ALCboolean, alcCloseDevice, (ALCdevice * device), (device), ALC_FALSE)
VIDEO_FUNCTION(LIB_OPENAL, ALCcontext *, alcCreateContext, (ALCdevice * device, const ALCint *attrlist),
               (device, attrlist), nullptr)
VIDEO_FUNCTION(LIB_OPENAL, void, alcDestroyContext, (ALCcontext * context), (context), void())
VIDEO_FUNCTION(LIB_OPENAL, ALCboolean, alcMakeContextCurrent, (ALCcontext * context), (context), ALC_FALSE)
VIDEO_FUNCTION(LIB_OPENAL, ALCdevice *, alcOpenDevice, (const ALCchar *devicename), (devicename), nullptr)
