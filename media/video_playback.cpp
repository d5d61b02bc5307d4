// Video playback: starting, pacing, showing and stopping (see video_playback.h).
#include "media/video_playback.h"

#include <SDL.h>

#include <cstdlib>

#include "core/clock.h"
#include "core/run_options.h"
#include "graphics/bitmap.h"
#include "graphics/grlib.h"
#include "graphics/texture.h"
#include "media/video_libraries.h"
#include "render/video.h"

VideoPlayback video;
uint8_t playing_video;

namespace {

constexpr int FRAMES_AHEAD = 30;
constexpr uint32_t DEFAULT_WAIT_MS = 5000;
constexpr uint32_t POLL_MS = 10;

uint32_t shown_ms;
int graph_code;   // the playback graph's code, kept apart: the graph may be gone

#define LOG_ERROR(...) SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, __VA_ARGS__)

// The playback graph while it is still the one registered under its code;
// none once a program unloaded it (the record is then never read). Only a
// playback graph is a streaming graph without pixels, so a graph the
// program made later at the same address is not taken for it.
Graph *live_graph() {
    Graph *g = video.graph ? bitmap_get(0, graph_code) : nullptr;
    return g && g == video.graph && !g->data ? g : nullptr;
}

// Copies the frame into the graph's IYUV texture plane by plane; false
// (logged at `priority`) when the texture refuses it.
bool upload(Graph *g, const THEORAPLAY_VideoFrame *f, SDL_LogPriority priority) {
    if (f->width != g->width || f->height != g->height) return false;
    if (!bitmap_texture_ready(g) || !g->texture) return false;
    const int w = (int)f->width, h = (int)f->height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    const uint8_t *y = f->pixels, *u = y + (size_t)w * h, *v = u + (size_t)cw * ch;
    if (SDL_UpdateYUVTexture(g->texture, nullptr, y, w, u, cw, v, cw) != 0) {
        SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, priority, "Error updating texture: %s", SDL_GetError());
        return false;
    }
    shown_ms = f->playms;
    return true;
}

void show(const THEORAPLAY_VideoFrame *f) {
    Graph *g = live_graph();
    if (!g || !upload(g, f, SDL_LOG_PRIORITY_INFO)) return;
    g->modified = GRAPH_CHANGED;
    g->info &= ~GI_OPACITY_ANALYSED;
}

void feed_ready_audio() {
    while (const THEORAPLAY_AudioPacket *p = THEORAPLAY_getAudio(video.decoder)) video_sound_feed(video.source, p);
}

enum class Wait { READY, ENDED, TIMED_OUT };

// Polls until ready() holds, the decoder ends or the wait limit (counted
// from `begin`) passes.
template <class Ready> Wait wait_decoder(THEORAPLAY_Decoder *d, uint32_t begin, uint32_t limit, Ready ready) {
    for (;;) {
        const bool running = THEORAPLAY_isDecoding(d);   // read first: once it ends, ready() is final
        if (ready()) return Wait::READY;
        if (!running) return Wait::ENDED;
        if (SDL_GetTicks() - begin >= limit) return Wait::TIMED_OUT;
        SDL_Delay(POLL_MS);
    }
}

// Releases everything a failed start holds; -1.
int give_up(THEORAPLAY_Decoder *d, const THEORAPLAY_VideoFrame *frame, const THEORAPLAY_AudioPacket *audio) {
    THEORAPLAY_freeVideo(frame);
    THEORAPLAY_freeAudio(audio);
    THEORAPLAY_stopDecode(d);
    return -1;
}

int refuse(const char *path, const char *why) {
    LOG_ERROR("Cannot play video '%s': %s\n", path, why);
    return -1;
}

// Waits for the headers and a first frame and packet; false, logged, when
// the stream does not give them.
bool wait_first_data(const char *path, THEORAPLAY_Decoder *d, const THEORAPLAY_VideoFrame **frame,
                     const THEORAPLAY_AudioPacket **audio) {
    const uint32_t begin = SDL_GetTicks(), limit = video_wait_limit();
    Wait w = wait_decoder(d, begin, limit, [d] { return THEORAPLAY_isInitialized(d) != 0; });
    if (w == Wait::ENDED) return refuse(path, "no Ogg Theora or Vorbis stream could be read"), false;
    if (w == Wait::READY && !THEORAPLAY_hasVideoStream(d)) return refuse(path, "the file has no video stream"), false;
    if (w == Wait::READY && !THEORAPLAY_hasAudioStream(d)) return refuse(path, "the file has no sound stream"), false;
    if (w == Wait::READY) w = wait_decoder(d, begin, limit, [&] {
        if (!*frame) *frame = THEORAPLAY_getVideo(d);
        if (!*audio) *audio = THEORAPLAY_getAudio(d);
        return *frame && *audio;
    });
    if (w == Wait::ENDED) return refuse(path, "the stream ended before a first picture and sound"), false;
    if (w == Wait::TIMED_OUT) {
        LOG_ERROR("Cannot play video '%s': no picture and sound decoded within %u ms\n", path, (unsigned)limit);
        return false;
    }
    return true;
}

// The next decoded frame, or none. Recorded and replayed runs wait for the
// decoder (within the wait limit, feeding the sound meanwhile so a full
// sound queue cannot hold it up): the frame shown then depends only on the
// clock and the stream, never on how far the decoding thread has come.
const THEORAPLAY_VideoFrame *next_frame() {
    const THEORAPLAY_VideoFrame *f = THEORAPLAY_getVideo(video.decoder);
    if (f || !run_options.synchronous_loads) return f;
    wait_decoder(video.decoder, SDL_GetTicks(), video_wait_limit(), [&f] {
        if (audio_context) feed_ready_audio();
        return (f = THEORAPLAY_getVideo(video.decoder)) != nullptr;
    });
    return f;
}

// trunc(1000 / fps); 0 without a rate, at most UINT32_MAX for absurdly slow ones.
uint32_t frame_ms_of(double fps) {
    if (!(fps > 0)) return 0;
    const double ms = 1000.0 / fps;
    return ms >= 4294967295.0 ? UINT32_MAX : (uint32_t)ms;
}

// The streaming graph for the first frame, with that frame on it; none
// when it cannot be made.
Graph *first_graph(const THEORAPLAY_VideoFrame *frame) {
    const int code = bitmap_next_code();
    if (code < 0) return nullptr;
    Graph *g = bitmap_new_streaming(code, (int)frame->width, (int)frame->height, 32);
    if (!g) {
        bitmap_release_code(code);
        return nullptr;
    }
    upload(g, frame, SDL_LOG_PRIORITY_ERROR);
    if (grlib_add_map(0, g) < 0) return bitmap_destroy(g), nullptr;
    return g;
}

} // namespace

uint32_t video_wait_limit() {
    const char *s = getenv("ORV_VIDEO_WAIT_MS");
    char *end = nullptr;
    unsigned long v = s && *s ? strtoul(s, &end, 10) : 0;
    return end && !*end && v <= 600000 ? (uint32_t)v : DEFAULT_WAIT_MS;
}

int video_play(const char *path) {
    if (playing_video || !scr_initialized) return -1;
    if (!video_libraries_available()) return refuse(path, SDL_GetError());
    THEORAPLAY_Decoder *d = THEORAPLAY_startDecodeFile(path, FRAMES_AHEAD, THEORAPLAY_VIDFMT_IYUV);
    if (!d) {
        LOG_ERROR("Failed to start decoding '%s'!\n", path);
        return -1;
    }
    return video_play_decoder(path, d);
}

int video_play_decoder(const char *path, THEORAPLAY_Decoder *d) {
    if (playing_video || !scr_initialized) return give_up(d, nullptr, nullptr);
    const THEORAPLAY_VideoFrame *frame = nullptr;
    const THEORAPLAY_AudioPacket *audio = nullptr;
    if (!wait_first_data(path, d, &frame, &audio)) return give_up(d, frame, audio);

    ALuint source = 0;
    if (!video_sound_new_source(&source)) return give_up(d, frame, audio);
    video.decoder = d;
    video.source = source;
    video.frame_ms = frame_ms_of(frame->fps);
    video_sound_feed(source, audio);
    feed_ready_audio();
    video.start = (uint32_t)clock_ticks_ms();   // the engine clock: a replay shows the same frames

    Graph *g = first_graph(frame);
    THEORAPLAY_freeVideo(frame);
    if (!g) {
        video_sound_delete_source(source);
        video.decoder = nullptr;
        return give_up(d, nullptr, nullptr);
    }
    video.graph = g;
    graph_code = g->code;
    video.frame = nullptr;
    video.audio = nullptr;
    alSourcePlay(source);
    playing_video = 1;
    return g->code;
}

void video_refresh_at(uint32_t elapsed) {
    if (!playing_video) return;
    if (!video.frame) video.frame = next_frame();
    if (video.frame && elapsed >= video.frame->playms) {
        // Skip frames a whole frame late, as long as a newer one is ready.
        while (video.frame_ms && elapsed >= video.frame->playms && elapsed - video.frame->playms >= video.frame_ms) {
            const THEORAPLAY_VideoFrame *next = next_frame();
            if (!next) break;
            THEORAPLAY_freeVideo(video.frame);
            video.frame = next;
        }
        show(video.frame);
        THEORAPLAY_freeVideo(video.frame);
        video.frame = nullptr;
    }
    if (audio_context) feed_ready_audio();
}

void video_refresh() {
    if (playing_video) video_refresh_at((uint32_t)clock_ticks_ms() - video.start);
}

int video_stop() {
    if (!playing_video) return 0;
    playing_video = 0;
    alSourceStop(video.source);
    THEORAPLAY_freeVideo(video.frame);
    THEORAPLAY_freeAudio(video.audio);
    video.frame = nullptr;
    video.audio = nullptr;
    if (live_graph()) grlib_unload_map(0, graph_code);
    video.graph = nullptr;
    THEORAPLAY_stopDecode(video.decoder);
    video.decoder = nullptr;
    video_sound_delete_source(video.source);
    video.source = 0;
    return 0;
}

int video_set_volume(int volume) {
    alGetError();
    alSourcef(video.source, AL_GAIN, (float)volume / 255.0f);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        LOG_ERROR("OpenAL error setting volume: %x, %s\n", error, alGetString(error));
        return -1;
    }
    return 0;
}

uint32_t video_shown_ms() { return shown_ms; }
