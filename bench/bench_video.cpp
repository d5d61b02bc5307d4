// Video playback cost: a 640 x 360, 25 fps clip with stereo sound
// (written by make_video_fixtures --bench), headless, without pacing.
//
//   bench_video CLIP.ogv [rounds]   (default 3)
//
// Prints, per round:
//  - decoding alone: frames per second the decoder thread delivers when
//    the caller takes them at once;
//  - playback: main-thread milliseconds per shown frame spent in the frame
//    hook (texture upload and sound feeding), each refresh given the next
//    frame's time so every refresh shows one frame; median and mean;
//  - beside it, the same frames copied into the texture the other way, a
//    lock and one block copy of pitch x height x 1.5 bytes.
// The renderer is SDL's software renderer on a surface and the sound goes
// to OpenAL's null output.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "graphics/grbase.h"
#include "graphics/grlib.h"
#include "graphics/texture.h"
#include "media/video_playback.h"
#include "render/video.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double mean(const std::vector<double> &v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0 : s / (double)v.size();
}

double decoded_fps(const char *path, int *frames) {
    *frames = 0;
    THEORAPLAY_Decoder *d = THEORAPLAY_startDecodeFile(path, 30, THEORAPLAY_VIDFMT_IYUV);
    if (!d) return 0;
    auto t0 = Clock::now();
    for (;;) {
        const bool running = THEORAPLAY_isDecoding(d);
        bool took = false;
        while (const THEORAPLAY_VideoFrame *f = THEORAPLAY_getVideo(d)) THEORAPLAY_freeVideo(f), ++*frames, took = true;
        while (const THEORAPLAY_AudioPacket *a = THEORAPLAY_getAudio(d)) THEORAPLAY_freeAudio(a), took = true;
        if (!running && !took) break;
        if (!took) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    double s = ms_since(t0) / 1000.0;
    THEORAPLAY_stopDecode(d);
    return *frames / s;
}

// Waits (untimed) until the decoder has a frame or has ended.
bool frame_ready() {
    while (!THEORAPLAY_availableVideo(video.decoder)) {
        if (!THEORAPLAY_isDecoding(video.decoder)) return THEORAPLAY_availableVideo(video.decoder) > 0;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// Main-thread time of each refresh that showed a frame.
std::vector<double> playback_ms(const char *path) {
    std::vector<double> times;
    if (video_play(path) < 0) return times;
    for (uint32_t next = video.frame_ms;; next += video.frame_ms) {
        if (!frame_ready()) break;
        const uint32_t before = video_shown_ms();
        auto t0 = Clock::now();
        video_refresh_at(next);
        double ms = ms_since(t0);
        if (video_shown_ms() != before) times.push_back(ms);
    }
    video_stop();
    return times;
}

// The same frames uploaded by locking the texture and copying one block.
std::vector<double> block_copy_ms(const char *path) {
    std::vector<double> times;
    THEORAPLAY_Decoder *d = THEORAPLAY_startDecodeFile(path, 30, THEORAPLAY_VIDFMT_IYUV);
    SDL_Texture *t = SDL_CreateTexture(gr_texture_renderer(), SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, 640, 360);
    for (;;) {
        const bool running = THEORAPLAY_isDecoding(d);
        const THEORAPLAY_VideoFrame *f = THEORAPLAY_getVideo(d);
        if (!f && !running) break;
        if (!f) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        auto t0 = Clock::now();
        void *pixels;
        int pitch;
        if (t && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
            memcpy(pixels, f->pixels, (size_t)((double)pitch * f->height * 1.5));
            SDL_UnlockTexture(t);
        }
        times.push_back(ms_since(t0));
        THEORAPLAY_freeVideo(f);
        while (const THEORAPLAY_AudioPacket *a = THEORAPLAY_getAudio(d)) THEORAPLAY_freeAudio(a);
    }
    if (t) SDL_DestroyTexture(t);
    THEORAPLAY_stopDecode(d);
    return times;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "Usage: bench_video CLIP.ogv [rounds]\n");
        return 2;
    }
    const int rounds = argc > 2 ? atoi(argv[2]) : 3;
    setenv("ALSOFT_DRIVERS", "null", 1);
    gr_core_init();
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 360, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer *r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!r) return fprintf(stderr, "no renderer: %s\n", SDL_GetError()), 1;
    gr_texture_set_renderer(r, 0, 0);
    scr_initialized = 1;
    video_sound_open();
    for (int round = 0; round < rounds; round++) {
        int frames = 0;
        double fps = decoded_fps(argv[1], &frames);
        std::vector<double> play = playback_ms(argv[1]), block = block_copy_ms(argv[1]);
        printf("round %d: decoded %d frames at %.0f fps; hook per shown frame (%zu): median %.3f ms, mean %.3f ms; "
               "lock + one block copy: median %.3f ms\n",
               round + 1, frames, fps, play.size(), median(play), mean(play), median(block));
    }
    video_sound_close();
    gr_texture_set_renderer(nullptr, 0, 0);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
    gr_core_finalize();
    return 0;
}
