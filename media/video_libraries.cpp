// The video decoding and video sound libraries, opened when a game first
// plays a video (lazy_library.h): libtheora, libvorbis, libogg and OpenAL
// bring in dozens of shared libraries (cairo, the sound servers' clients
// ...) whose loading costs a good part of start-up, and most games never
// play a video. Without a library its functions fail as the library's own
// failures do (an error code, none or nothing).
#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include "media/lazy_library.h"
#include "media/video_libraries.h"

namespace {

// Defines functions with the names and parameters of the Ogg, Theora, Vorbis and OpenAL calls the
// player uses, so decoding code is written as if it were linked to those libraries directly. Each
// definition is tied to one of the four library records here and carries the value its caller gets
// when the library cannot be used. The availability check opens the three decoding libraries ahead
// of playback, so a missing one can be reported by name instead of surfacing later as a decoding
// failure. OpenAL stays outside that check.
LazyLibrary ogg{"libogg.so.0", "libogg.so", "video library libogg.so.0"};
LazyLibrary theora{"libtheoradec.so.1", "libtheoradec.so", "video library libtheoradec.so.1"};
LazyLibrary vorbis{"libvorbis.so.0", "libvorbis.so", "video library libvorbis.so.0"};
// Kept apart from the three decoding libraries: without it the OpenAL functions below give their
// failure values, for example a null device from alcOpenDevice, while the check for video still
// succeeds.
LazyLibrary openal{"libopenal.so.1", "libopenal.so", "video library libopenal.so.1"};

}  // namespace

// Opens the decoding libraries in turn and stops at the first that fails, leaving its name in
// SDL's error text for the caller to show. All three are required, even for a file that turns out
// to have no sound, because the decoder sets up and clears its Vorbis records whatever streams it
// finds.
bool video_libraries_available() {
    // The list holds pointers so that the shared records themselves are opened, not copies; the
    // functions below refer to the same records.
    for (LazyLibrary *lib : {&ogg, &theora, &vorbis})
        if (!lazy_library_open(*lib)) {
            // If Theora is the one that fails, the text reads "The video library libtheoradec.so.1
            // is not available", and Vorbis has not been tried.
            SDL_SetError("The %s is not available", lib->what);
            return false;
        }
    return true;
}

// The arguments are the library record, the return type, the function's name, its parameter list,
// the same parameters as passed on, and the failure value. Both lists keep their own parentheses
// so that the commas inside them do not split them into further macro arguments. Names and order
// in the two lists must agree, and the signature must match the one in the library's header, since
// that header is included here and declares the same function.
#define VIDEO_FUNCTION(lib, ret, name, params, args, failure) LAZY_FUNCTION(lib, ret, name, params, args, failure)

// The failure value has to be one that the function's callers already take as failure or as
// nothing to do. A null from ogg_sync_buffer makes the decoder's chunk reader report the end, -1
// from ogg_stream_init leaves a stream unclaimed, and 0 from vorbis_synthesis_pcmout means no
// sound is ready. Functions that return nothing use void(), an expression of type void that fits
// where a value is expected. OpenAL's void calls cannot report failure themselves, so alGetError
// answers AL_INVALID_OPERATION to a caller that asks afterwards.
VIDEO_FUNCTION(ogg, int, ogg_page_bos, (const ogg_page *og), (og), 0)
VIDEO_FUNCTION(ogg, int, ogg_page_serialno, (const ogg_page *og), (og), 0)
VIDEO_FUNCTION(ogg, int, ogg_stream_clear, (ogg_stream_state *os), (os), 0)
VIDEO_FUNCTION(ogg, int, ogg_stream_init, (ogg_stream_state *os, int serialno), (os, serialno), -1)
VIDEO_FUNCTION(ogg, int, ogg_stream_packetout, (ogg_stream_state *os, ogg_packet *op), (os, op), 0)
VIDEO_FUNCTION(ogg, int, ogg_stream_packetpeek, (ogg_stream_state *os, ogg_packet *op), (os, op), 0)
VIDEO_FUNCTION(ogg, int, ogg_stream_pagein, (ogg_stream_state *os, ogg_page *og), (os, og), -1)
VIDEO_FUNCTION(ogg, char *, ogg_sync_buffer, (ogg_sync_state *oy, long size), (oy, size), nullptr)
VIDEO_FUNCTION(ogg, int, ogg_sync_clear, (ogg_sync_state *oy), (oy), 0)
VIDEO_FUNCTION(ogg, int, ogg_sync_init, (ogg_sync_state *oy), (oy), -1)
VIDEO_FUNCTION(ogg, int, ogg_sync_pageout, (ogg_sync_state *oy, ogg_page *og), (oy, og), -1)
VIDEO_FUNCTION(ogg, int, ogg_sync_wrote, (ogg_sync_state *oy, long bytes), (oy, bytes), -1)

VIDEO_FUNCTION(theora, void, th_comment_clear, (th_comment *tc), (tc), void())
VIDEO_FUNCTION(theora, void, th_comment_init, (th_comment *tc), (tc), void())
VIDEO_FUNCTION(theora, th_dec_ctx *, th_decode_alloc, (const th_info *info, const th_setup_info *setup),
               (info, setup), nullptr)
VIDEO_FUNCTION(theora, void, th_decode_free, (th_dec_ctx *dec), (dec), void())
VIDEO_FUNCTION(theora, int, th_decode_headerin,
               (th_info *info, th_comment *tc, th_setup_info **setup, ogg_packet *op), (info, tc, setup, op),
               TH_EFAULT)
VIDEO_FUNCTION(theora, int, th_decode_packetin, (th_dec_ctx *dec, const ogg_packet *op, ogg_int64_t *granpos),
               (dec, op, granpos), TH_EFAULT)
VIDEO_FUNCTION(theora, int, th_decode_ycbcr_out, (th_dec_ctx *dec, th_ycbcr_buffer ycbcr), (dec, ycbcr),
               TH_EFAULT)
VIDEO_FUNCTION(theora, ogg_int64_t, th_granule_frame, (void *encdec, ogg_int64_t granpos), (encdec, granpos),
               -1)
VIDEO_FUNCTION(theora, void, th_info_clear, (th_info *info), (info), void())
VIDEO_FUNCTION(theora, void, th_info_init, (th_info *info), (info), void())
VIDEO_FUNCTION(theora, void, th_setup_free, (th_setup_info *setup), (setup), void())

VIDEO_FUNCTION(vorbis, int, vorbis_block_clear, (vorbis_block *vb), (vb), 0)
VIDEO_FUNCTION(vorbis, int, vorbis_block_init, (vorbis_dsp_state *v, vorbis_block *vb), (v, vb), -1)
VIDEO_FUNCTION(vorbis, void, vorbis_comment_clear, (vorbis_comment *vc), (vc), void())
VIDEO_FUNCTION(vorbis, void, vorbis_comment_init, (vorbis_comment *vc), (vc), void())
VIDEO_FUNCTION(vorbis, void, vorbis_dsp_clear, (vorbis_dsp_state *v), (v), void())
VIDEO_FUNCTION(vorbis, void, vorbis_info_clear, (vorbis_info *vi), (vi), void())
VIDEO_FUNCTION(vorbis, void, vorbis_info_init, (vorbis_info *vi), (vi), void())
VIDEO_FUNCTION(vorbis, int, vorbis_synthesis, (vorbis_block *vb, ogg_packet *op), (vb, op), OV_EFAULT)
VIDEO_FUNCTION(vorbis, int, vorbis_synthesis_blockin, (vorbis_dsp_state *v, vorbis_block *vb), (v, vb),
               OV_EFAULT)
VIDEO_FUNCTION(vorbis, int, vorbis_synthesis_headerin, (vorbis_info *vi, vorbis_comment *vc, ogg_packet *op),
               (vi, vc, op), OV_EFAULT)
VIDEO_FUNCTION(vorbis, int, vorbis_synthesis_idheader, (ogg_packet *op), (op), 0)
VIDEO_FUNCTION(vorbis, int, vorbis_synthesis_init, (vorbis_dsp_state *v, vorbis_info *vi), (v, vi), OV_EFAULT)
VIDEO_FUNCTION(vorbis, int, vorbis_synthesis_pcmout, (vorbis_dsp_state *v, float ***pcm), (v, pcm), 0)
VIDEO_FUNCTION(vorbis, int, vorbis_synthesis_read, (vorbis_dsp_state *v, int samples), (v, samples), OV_EFAULT)

VIDEO_FUNCTION(openal, void, alBufferData, (ALuint buffer, ALenum format, const ALvoid *data, ALsizei size,
               ALsizei freq), (buffer, format, data, size, freq), void())
VIDEO_FUNCTION(openal, void, alDeleteBuffers, (ALsizei n, const ALuint *buffers), (n, buffers), void())
VIDEO_FUNCTION(openal, void, alDeleteSources, (ALsizei n, const ALuint *sources), (n, sources), void())
VIDEO_FUNCTION(openal, void, alGenBuffers, (ALsizei n, ALuint *buffers), (n, buffers), void())
VIDEO_FUNCTION(openal, void, alGenSources, (ALsizei n, ALuint *sources), (n, sources), void())
VIDEO_FUNCTION(openal, ALenum, alGetEnumValue, (const ALchar *ename), (ename), 0)
VIDEO_FUNCTION(openal, ALenum, alGetError, (void), (), AL_INVALID_OPERATION)
VIDEO_FUNCTION(openal, void, alGetSourcei, (ALuint source, ALenum param, ALint *value), (source, param, value),
               void())
VIDEO_FUNCTION(openal, const ALchar *, alGetString, (ALenum param), (param), "OpenAL is not available")
VIDEO_FUNCTION(openal, ALboolean, alIsExtensionPresent, (const ALchar *extname), (extname), AL_FALSE)
VIDEO_FUNCTION(openal, void, alSource3f, (ALuint source, ALenum param, ALfloat v1, ALfloat v2, ALfloat v3),
               (source, param, v1, v2, v3), void())
VIDEO_FUNCTION(openal, void, alSourcePlay, (ALuint source), (source), void())
VIDEO_FUNCTION(openal, void, alSourceQueueBuffers, (ALuint source, ALsizei nb, const ALuint *buffers),
               (source, nb, buffers), void())
VIDEO_FUNCTION(openal, void, alSourceStop, (ALuint source), (source), void())
VIDEO_FUNCTION(openal, void, alSourceUnqueueBuffers, (ALuint source, ALsizei nb, ALuint *buffers),
               (source, nb, buffers), void())
VIDEO_FUNCTION(openal, void, alSourcef, (ALuint source, ALenum param, ALfloat value), (source, param, value),
               void())
VIDEO_FUNCTION(openal, void, alSourcei, (ALuint source, ALenum param, ALint value), (source, param, value),
               void())
VIDEO_FUNCTION(openal, ALCboolean, alcCloseDevice, (ALCdevice * device), (device), ALC_FALSE)
VIDEO_FUNCTION(openal, ALCcontext *, alcCreateContext, (ALCdevice * device, const ALCint *attrlist),
               (device, attrlist), nullptr)
VIDEO_FUNCTION(openal, void, alcDestroyContext, (ALCcontext * context), (context), void())
VIDEO_FUNCTION(openal, ALCboolean, alcMakeContextCurrent, (ALCcontext * context), (context), ALC_FALSE)
VIDEO_FUNCTION(openal, ALCdevice *, alcOpenDevice, (const ALCchar *devicename), (devicename), nullptr)
