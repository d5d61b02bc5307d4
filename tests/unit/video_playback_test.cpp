// Video playback on the generated clip: pacing and skipping against given
// times, the graph's life, and a graph the program unloads itself.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/run_options.h"
#include "media/video_playback.h"
#include "render_test_support.h"

namespace {

std::string clip(const char *name) { return std::string(ORV_VIDEO_FIXTURES) + "/" + name; }

class VideoPlay : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        saved_initialized = scr_initialized;
        scr_initialized = 1;
        setenv("ALSOFT_DRIVERS", "null", 1);
        video_sound_open();
        ASSERT_NE(audio_context, nullptr);
    }
    void TearDown() override {
        video_stop();
        video_sound_close();
        scr_initialized = saved_initialized;
        RenderFixture::TearDown();
    }
    // Lets the decoder fill its queue (or finish).
    static void let_decode(int frames) {
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (THEORAPLAY_availableVideo(video.decoder) < frames && THEORAPLAY_isDecoding(video.decoder) &&
               std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int saved_initialized = 0;
};

} // namespace

// Frames are shown when due; a refresh a whole frame late or more skips to
// the newest frame due; after the last frame the graph keeps it.
TEST_F(VideoPlay, ShowsTheFrameDueAndSkipsLateOnes) {
    const int code = video_play(clip("clip.ogv").c_str());
    ASSERT_GE(code, 1000);
    EXPECT_EQ(video.frame_ms, 40u);
    EXPECT_EQ(video_shown_ms(), 0u);   // the first frame is on the graph at once
    struct Step { uint32_t elapsed, shown; } steps[] = {
        {10, 0},      // frame 1 (40 ms) fetched and kept for later
        {39, 0},
        {40, 40},
        {60, 40},     // frame 2 not due yet
        {119, 80},    // 39 ms late: shown, not skipped
        {300, 280},   // frames 3..6 a frame late or more: skipped to frame 7
        {300, 280},
        {330, 320},
    };
    for (const Step &s : steps) {
        let_decode(20);
        video_refresh_at(s.elapsed);
        EXPECT_EQ(video_shown_ms(), s.shown) << "at " << s.elapsed << " ms";
    }
    // Far past the end: at most the frames ready are skipped per refresh.
    for (int i = 0; i < 10 && video_shown_ms() != 1960; i++) {
        let_decode(30);
        video_refresh_at(100000);
    }
    EXPECT_EQ(video_shown_ms(), 1960u);
    video_refresh_at(200000);
    EXPECT_EQ(video_shown_ms(), 1960u);
    EXPECT_EQ(playing_video, 1);
    EXPECT_NE(bitmap_get(0, code), nullptr);
    EXPECT_EQ(video_stop(), 0);
    EXPECT_EQ(bitmap_get(0, code), nullptr);
    EXPECT_EQ(video.decoder, nullptr);
}

// The program may unload the graph itself: playback goes on without it
// and stopping leaves the code alone.
TEST_F(VideoPlay, SurvivesTheGraphUnloadedByTheProgram) {
    const int code = video_play(clip("clip.ogv").c_str());
    ASSERT_GE(code, 1000);
    EXPECT_EQ(grlib_unload_map(0, code), 1);
    let_decode(5);
    video_refresh_at(100);
    EXPECT_EQ(video_shown_ms(), 0u);
    Graph *other = bitmap_new_syslib(4, 4, 32);   // may take the freed code
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(video_stop(), 0);
    EXPECT_EQ(bitmap_get(0, other->code), other);
}

namespace {

// A source whose reads hang until released (a stalled network share).
struct StalledSource {
    std::mutex lock;
    std::condition_variable released_cv;
    bool released = false, closed = false;
    THEORAPLAY_Io io{read, close, this};

    static long read(THEORAPLAY_Io *io, void *, long) {
        auto *s = (StalledSource *)io->userdata;
        std::unique_lock<std::mutex> hold(s->lock);
        s->released_cv.wait(hold, [s] { return s->released; });
        return -1;
    }
    static void close(THEORAPLAY_Io *io) { ((StalledSource *)io->userdata)->closed = true; }
    void release() {
        std::lock_guard<std::mutex> hold(lock);
        released = true;
        released_cv.notify_all();
    }
};

} // namespace

// A decoder that gives nothing makes VIDEO_PLAY give up after the wait
// limit (shortened here), stop the decoder and answer -1.
TEST_F(VideoPlay, GivesUpOnAStalledDecoderAfterTheWaitLimit) {
    setenv("ORV_VIDEO_WAIT_MS", "100", 1);
    StalledSource source;
    THEORAPLAY_Decoder *d = THEORAPLAY_startDecode(&source.io, 30, THEORAPLAY_VIDFMT_IYUV);
    ASSERT_NE(d, nullptr);
    // The stop after the time-out waits for the read to return: release it later.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        source.release();
    });
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(video_play_decoder("stalled.ogv", d), -1);
    auto took = std::chrono::steady_clock::now() - before;
    releaser.join();
    unsetenv("ORV_VIDEO_WAIT_MS");
    EXPECT_GE(took, std::chrono::milliseconds(100));
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_TRUE(source.closed);
    EXPECT_EQ(playing_video, 0);
    EXPECT_EQ(video_wait_limit(), 5000u);
}

namespace {

// The clip read in small pieces with a pause before each: a decoder that
// lags far behind the clock.
struct SlowSource {
    FILE *file = fopen(clip("clip.ogv").c_str(), "rb");
    THEORAPLAY_Io io{read, close, this};

    static long read(THEORAPLAY_Io *io, void *buffer, long length) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return (long)fread(buffer, 1, length < 64 ? (size_t)length : 64, ((SlowSource *)io->userdata)->file);
    }
    static void close(THEORAPLAY_Io *io) { fclose(((SlowSource *)io->userdata)->file); }
};

} // namespace

// In recorded and replayed runs a refresh waits for the frames it needs: a
// late refresh shows the newest frame due however far the decoder lags.
TEST_F(VideoPlay, RecordedRunsShowTheFrameDueWhateverTheDecoderSpeed) {
    SlowSource source;
    ASSERT_NE(source.file, nullptr);
    THEORAPLAY_Decoder *d = THEORAPLAY_startDecode(&source.io, 30, THEORAPLAY_VIDFMT_IYUV);
    ASSERT_NE(d, nullptr);
    ASSERT_GE(video_play_decoder("slow.ogv", d), 1000);
    run_options.synchronous_loads = true;
    video_refresh_at(300);
    const uint32_t shown = video_shown_ms();
    video_refresh_at(330);
    run_options.synchronous_loads = false;
    video_stop();   // joins the decoder while the source still exists
    EXPECT_EQ(shown, 280u);
    EXPECT_EQ(video_shown_ms(), 320u);
}
