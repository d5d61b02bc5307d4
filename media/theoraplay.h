// The video decoder kit: Ogg Theora video with Vorbis sound, decoded on a
// thread of its own into queues the caller takes from.
//
// A decoder reads its stream through an I/O record (normally a file-layer
// handle, so plain, gzip, packed and asset files all play) on its own
// thread, decodes the first Theora and the first Vorbis stream it finds and
// queues what it decodes:
//  - video frames in I420 (planar YUV 4:2:0: the Y plane, then U, then V,
//    each plane tightly packed, chroma planes (width+1)/2 x (height+1)/2),
//    with their presentation time in milliseconds from the start;
//  - audio packets of interleaved 32-bit float samples with their channel
//    count, rate and number of sample frames.
// Both queues are in presentation order. The thread stays at most
// `max_frames` video frames ahead of the caller (and a few seconds of sound
// ahead in a stream without video), so memory stays bounded whatever the
// length of the file. Other streams in the file are skipped.
//
// The queues are guarded by the decoder's lock; every operation may be
// called from any thread but is meant for one consumer. Stopping wakes a
// thread blocked on a full queue, joins it and closes the I/O: it never
// waits for the caller to drain anything.
#pragma once

#include <cstdint>

// Where the decoder reads from. read answers the bytes read, or -1 at the
// end of the stream or on an error; close releases the source and the
// record (it is called exactly once, by the decoder, from the thread that
// stops it).
struct THEORAPLAY_Io {
    long (*read)(THEORAPLAY_Io *io, void *buffer, long length);
    void (*close)(THEORAPLAY_Io *io);
    void *userdata;
};

enum THEORAPLAY_VideoFormat { THEORAPLAY_VIDFMT_IYUV = 1 };

struct THEORAPLAY_VideoFrame {
    uint32_t playms;        // presentation time from the stream's start
    double fps;             // frames per second, 0 when the stream gives none
    uint32_t width, height;
    THEORAPLAY_VideoFormat format;
    uint8_t *pixels;        // Y, U, V planes as above; owned by the frame
    THEORAPLAY_VideoFrame *next;
};

struct THEORAPLAY_AudioPacket {
    uint32_t playms;        // presentation time of the first sample frame
    int channels;
    int freq;               // sample frames per second
    int frames;             // sample frames in the packet
    float *samples;         // channels * frames interleaved floats; owned
    THEORAPLAY_AudioPacket *next;
};

struct THEORAPLAY_Decoder;

// Starts decoding from io; none (io closed) when the thread cannot start
// or the format is not IYUV. max_frames below 1 counts as 1.
THEORAPLAY_Decoder *THEORAPLAY_startDecode(THEORAPLAY_Io *io, int max_frames, THEORAPLAY_VideoFormat format);
// Opens path through the file layer ("rb") and starts decoding; none when
// the file cannot be opened (nothing is left open) or decoding cannot start.
THEORAPLAY_Decoder *THEORAPLAY_startDecodeFile(const char *path, int max_frames, THEORAPLAY_VideoFormat format);
// Stops the thread, frees every queued item and closes the I/O. None is ignored.
void THEORAPLAY_stopDecode(THEORAPLAY_Decoder *decoder);

// 1 once the headers of every stream in use have been read.
int THEORAPLAY_isInitialized(THEORAPLAY_Decoder *decoder);
// 1 while the thread still runs (it ends at the end of the stream or on an error).
int THEORAPLAY_isDecoding(THEORAPLAY_Decoder *decoder);
// 1 when decoding stopped on damaged or unsupported data (what it had
// decoded stays queued).
int THEORAPLAY_decodingError(THEORAPLAY_Decoder *decoder);
int THEORAPLAY_hasVideoStream(THEORAPLAY_Decoder *decoder);
int THEORAPLAY_hasAudioStream(THEORAPLAY_Decoder *decoder);
// Items waiting in the queues.
int THEORAPLAY_availableVideo(THEORAPLAY_Decoder *decoder);
int THEORAPLAY_availableAudio(THEORAPLAY_Decoder *decoder);

// The next frame or packet in presentation order, none when nothing is
// ready. The caller owns it until it frees it.
const THEORAPLAY_VideoFrame *THEORAPLAY_getVideo(THEORAPLAY_Decoder *decoder);
const THEORAPLAY_AudioPacket *THEORAPLAY_getAudio(THEORAPLAY_Decoder *decoder);
void THEORAPLAY_freeVideo(const THEORAPLAY_VideoFrame *frame);
void THEORAPLAY_freeAudio(const THEORAPLAY_AudioPacket *packet);
