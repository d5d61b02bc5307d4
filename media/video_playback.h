// Video playback: one Ogg Theora video with Vorbis sound at a time, shown
// as an ordinary graph of the system library.
//
// video_play starts the decoder kit (media/theoraplay.h) on the file, waits
// (a bounded time) for its headers and for a first frame and sound packet,
// creates a 32-bit streaming graph whose texture is IYUV, and answers the
// graph's code. Every frame video_refresh uploads the frame that is due
// (paced against the wall clock from the start, skipping frames that are
// a whole frame late) plane by plane into that texture and hands every
// decoded sound packet to OpenAL, which plays it on its own thread. After
// the last frame the graph keeps it and playback counts as playing until
// video_stop.
//
// The sound goes through the OpenAL device and context opened at module
// start. Without a device, or without float samples (AL_EXT_FLOAT32),
// there is no context and video_play answers -1.
//
// Main thread only: the decoder's thread is the kit's own business.
#pragma once

#include <cstdint>

#include <AL/al.h>
#include <AL/alc.h>

#include "media/theoraplay.h"

struct Graph;

struct VideoPlayback {
    Graph *graph;                              // the streaming graph, or none
    const THEORAPLAY_VideoFrame *frame;        // fetched and not yet shown, or none
    const THEORAPLAY_AudioPacket *audio;       // being handed to OpenAL, or none
    THEORAPLAY_Decoder *decoder;               // or none
    uint32_t start;                            // SDL_GetTicks() when playback started
    uint32_t frame_ms;                         // trunc(1000 / fps); 0 without a rate
    ALuint source;                             // plays the sound
};

extern VideoPlayback video;
extern uint8_t playing_video;          // 1 while a video plays
extern ALCdevice *audio_device;        // opened at module start, or none
extern ALCcontext *audio_context;      // none without a device or float samples

// Longest time video_play waits for the decoder, in milliseconds: 5000,
// or the value of the environment variable ORV_VIDEO_WAIT_MS when it holds
// a number (read at each call; tests shorten it).
uint32_t video_wait_limit();

// The code of the graph showing the video, or -1: while a video plays,
// before a video mode, for a file that cannot be opened or is no Ogg
// Theora video with Vorbis sound, when the decoder gives no first frame
// and packet within the wait limit, or without OpenAL. Every failure
// after the file opened is logged with the file's name.
int video_play(const char *path);
// video_play on a decoder already started (its source named `path` in the
// messages); the decoder is taken over, and stopped on failure.
int video_play_decoder(const char *path, THEORAPLAY_Decoder *decoder);
// Stops playback, destroys the graph and releases the decoder and the
// sound; 0 (also when nothing plays).
int video_stop();
// Source gain v / 255; 0, or -1 on an OpenAL error.
int video_set_volume(int volume);
// The frame hook: video_refresh_at(SDL_GetTicks() - start).
void video_refresh();
// One refresh with `elapsed` milliseconds since the start.
void video_refresh_at(uint32_t elapsed);
// Presentation time of the frame last put on the graph (tests, benchmarks).
uint32_t video_shown_ms();

// ---- Sound (video_sound.cpp) --------------------------------------------

// Opens the default device and a context with float samples; logs what
// is missing and leaves audio_device / audio_context none accordingly.
void video_sound_open();
// Releases the context and closes the device.
void video_sound_close();
// A new source (pitch 1, gain 1, at the origin, not moving, not looping);
// false, logged, on an OpenAL error or without a context.
bool video_sound_new_source(ALuint *source);
// Takes back every processed buffer of the source, then deletes it.
void video_sound_delete_source(ALuint source);
// Queues one packet on the source (restarting it when it ran dry) and
// releases the packet; nothing but the release without a context.
void video_sound_feed(ALuint source, const THEORAPLAY_AudioPacket *packet);
