// The decoder record shared by the kit's queue side (theoraplay.cpp) and
// its stream side (theoraplay_ogg.cpp), which runs on the decoding thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "media/theoraplay.h"

// Sound decoded ahead of the caller is capped at this many milliseconds
// (it only binds in streams without video or with sound far ahead of it).
constexpr uint32_t THEORAPLAY_AUDIO_AHEAD_MS = 5000;

struct THEORAPLAY_Decoder {
    THEORAPLAY_Io *io = nullptr;
    int max_frames = 1;
    std::thread thread;

    std::mutex lock;                  // guards the queues and `halt`
    std::condition_variable space;    // a queue shrank, or halt was set
    bool halt = false;
    THEORAPLAY_VideoFrame *video_head = nullptr, *video_tail = nullptr;
    THEORAPLAY_AudioPacket *audio_head = nullptr, *audio_tail = nullptr;
    int video_count = 0, audio_count = 0;
    uint64_t audio_queued_ms = 0;

    std::atomic<bool> halting{false};  // read lock-free by the decoding loop
    std::atomic<bool> initialized{false}, decoding{true}, error{false};
    std::atomic<bool> has_video{false}, has_audio{false};
};

// Decoding-thread side. Queue an item, waiting while its queue is full;
// false (and the item freed) when the decoder is stopping.
bool theoraplay_push_video(THEORAPLAY_Decoder *d, THEORAPLAY_VideoFrame *frame);
bool theoraplay_push_audio(THEORAPLAY_Decoder *d, THEORAPLAY_AudioPacket *packet);
// Reads and decodes the whole stream; sets the flags as it goes. Returns
// at the end of the stream, on an error or when halting is set.
void theoraplay_decode(THEORAPLAY_Decoder *d);
