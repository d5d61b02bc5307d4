// The video decoder kit on the generated clips (tests/video/make_video_fixtures.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "files/file.h"
#include "media/theoraplay.h"

namespace {

std::string clip(const char *name) { return std::string(ORV_VIDEO_FIXTURES) + "/" + name; }

struct Decoded {
    bool initialized = false, video = false, audio = false, error = false;
    std::vector<uint32_t> frame_ms;
    std::vector<int> luma, cb, cr;    // centre pixel of each frame
    uint32_t width = 0, height = 0;
    double fps = 0;
    int channels = 0, freq = 0;
    long sample_frames = 0, crossings = 0;
    bool audio_in_order = true;
};

// Bytes in memory as a decoder's source.
struct MemorySource {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    THEORAPLAY_Io io{read, close, this};
    static long read(THEORAPLAY_Io *io, void *buffer, long length) {
        auto *m = (MemorySource *)io->userdata;
        const size_t n = std::min((size_t)length, m->bytes.size() - m->at);
        memcpy(buffer, m->bytes.data() + m->at, n);
        m->at += n;
        return n ? (long)n : -1;
    }
    static void close(THEORAPLAY_Io *) {}
};

std::vector<uint8_t> file_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Takes everything the decoder gives until it ends.
Decoded drain(THEORAPLAY_Decoder *d) {
    Decoded out;
    float previous = 0;
    uint32_t last_audio_ms = 0;
    for (;;) {
        const bool running = THEORAPLAY_isDecoding(d);
        bool took = false;
        while (const THEORAPLAY_VideoFrame *f = THEORAPLAY_getVideo(d)) {
            out.frame_ms.push_back(f->playms);
            out.width = f->width, out.height = f->height, out.fps = f->fps;
            const size_t w = f->width, h = f->height, cw = (w + 1) / 2, ch = (h + 1) / 2;
            const size_t centre = h / 2 * w + w / 2, chroma_centre = ch / 2 * cw + cw / 2;
            out.luma.push_back(f->pixels[centre]);
            out.cb.push_back(f->pixels[w * h + chroma_centre]);
            out.cr.push_back(f->pixels[w * h + cw * ch + chroma_centre]);
            THEORAPLAY_freeVideo(f);
            took = true;
        }
        while (const THEORAPLAY_AudioPacket *a = THEORAPLAY_getAudio(d)) {
            out.channels = a->channels, out.freq = a->freq;
            if (a->playms < last_audio_ms) out.audio_in_order = false;
            last_audio_ms = a->playms;
            for (int i = 0; i < a->frames; i++) {
                const float s = a->samples[(size_t)i * a->channels];
                out.crossings += (previous < 0) != (s < 0);
                previous = s;
            }
            out.sample_frames += a->frames;
            THEORAPLAY_freeAudio(a);
            took = true;
        }
        if (!running && !took) break;
        if (!took) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    out.initialized = THEORAPLAY_isInitialized(d);
    out.video = THEORAPLAY_hasVideoStream(d);
    out.audio = THEORAPLAY_hasAudioStream(d);
    out.error = THEORAPLAY_decodingError(d);
    THEORAPLAY_stopDecode(d);
    return out;
}

Decoded drain(const std::string &path) {
    THEORAPLAY_Decoder *d = THEORAPLAY_startDecodeFile(path.c_str(), 30, THEORAPLAY_VIDFMT_IYUV);
    EXPECT_NE(d, nullptr) << path;
    return d ? drain(d) : Decoded{};
}

} // namespace

// Plain, gzip-compressed and packed files decode alike: every frame in
// order with its time and its colour (planes in Y, U, V order), and the
// whole tone.
TEST(VideoDecoder, DecodesEveryFrameAndTheToneInOrder) {
    xfile_reset();
    xfile_init(1);
    file_add_xfile(nullptr, clip("clip.ogv").c_str(), 0, "packed/clip.ogv",
                   (int32_t)file_bytes(clip("clip.ogv")).size());
    for (const std::string &name : {clip("clip.ogv"), clip("clip_gz.ogv"), std::string("packed/clip.ogv")}) {
        SCOPED_TRACE(name);
        Decoded d = drain(name);
        EXPECT_TRUE(d.initialized && d.video && d.audio);
        EXPECT_FALSE(d.error);
        ASSERT_EQ(d.frame_ms.size(), 50u);
        EXPECT_EQ(d.width, 64u);
        EXPECT_EQ(d.height, 48u);
        EXPECT_DOUBLE_EQ(d.fps, 25.0);
        for (size_t i = 0; i < d.frame_ms.size(); i++) {
            EXPECT_EQ(d.frame_ms[i], 40 * i);
            EXPECT_NEAR(d.luma[i], 16 + 4 * (int)i, 3) << "frame " << i;
            EXPECT_NEAR(d.cb[i], 100, 3) << "frame " << i;
            EXPECT_NEAR(d.cr[i], 160, 3) << "frame " << i;
        }
        EXPECT_EQ(d.channels, 1);
        EXPECT_EQ(d.freq, 44100);
        EXPECT_TRUE(d.audio_in_order);
        EXPECT_NEAR(d.sample_frames, 88200, 2048);
        // Two zero crossings per period: 440 Hz over the decoded length.
        EXPECT_NEAR(d.crossings / 2.0 * 44100.0 / (double)d.sample_frames, 440.0, 5.0);
    }
    xfile_reset();
}

// What each kind of file yields: its streams, how far it decodes, and
// whether decoding ended on an error.
TEST(VideoDecoder, ReportsStreamsAndDamage) {
    struct Case {
        const char *name;
        bool initialized, video, audio, error;
        size_t min_frames, max_frames;
    } cases[] = {
        {"video_only.ogv", true, true, false, false, 50, 50},
        {"audio_only.ogv", true, false, true, false, 0, 0},
        {"truncated.ogv", true, true, true, false, 10, 40},   // plays what is there
        {"headers_cut.ogv", false, false, false, true, 0, 0},
        {"garbage.ogv", true, true, true, false, 0, 0},      // no page after the headers
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = drain(clip(c.name));
        EXPECT_EQ(d.initialized, c.initialized);
        EXPECT_EQ(d.video, c.video);
        EXPECT_EQ(d.audio, c.audio);
        EXPECT_EQ(d.error, c.error);
        EXPECT_GE(d.frame_ms.size(), c.min_frames);
        EXPECT_LE(d.frame_ms.size(), c.max_frames);
    }
    // A file that is no Ogg stream at all.
    Decoded d = drain(std::string(ORV_VIDEO_FIXTURES) + "/../CTestTestfile.cmake");
    EXPECT_FALSE(d.initialized);
    EXPECT_TRUE(d.error);
    EXPECT_EQ(THEORAPLAY_startDecodeFile(clip("no_such.ogv").c_str(), 30, THEORAPLAY_VIDFMT_IYUV), nullptr);
}

// Nobody takes frames: the thread stops at the limit and waits; stopping
// it there returns at once.
TEST(VideoDecoder, StaysWithinTheLimitAndStopsWhileBlocked) {
    THEORAPLAY_Decoder *d = THEORAPLAY_startDecodeFile(clip("clip.ogv").c_str(), 5, THEORAPLAY_VIDFMT_IYUV);
    ASSERT_NE(d, nullptr);
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (THEORAPLAY_availableVideo(d) < 5 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(THEORAPLAY_availableVideo(d), 5);
    EXPECT_TRUE(THEORAPLAY_isDecoding(d));
    auto before = std::chrono::steady_clock::now();
    THEORAPLAY_stopDecode(d);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
}

// Damaged bytes anywhere (headers, packets, page framing) end in frames
// of the stream's size or in an end of decoding, never in a crash.
TEST(VideoDecoder, SurvivesDamagedBytes) {
    const std::vector<uint8_t> clean = file_bytes(clip("clip.ogv"));
    ASSERT_FALSE(clean.empty());
    for (unsigned seed = 1; seed <= 24; seed++) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        MemorySource source;
        source.bytes = clean;
        for (int i = 0; i < 24; i++) source.bytes[rng() % clean.size()] ^= (uint8_t)(1 + rng() % 255);
        Decoded d = drain(THEORAPLAY_startDecode(&source.io, 30, THEORAPLAY_VIDFMT_IYUV));
        EXPECT_LE(d.frame_ms.size(), 50u);
        if (!d.frame_ms.empty()) EXPECT_EQ(d.width * d.height, 64u * 48u);
    }
}
