// Helpers of the sound tests: SDL's dummy audio driver, the device settings
// as program variables, PCM WAV files written by the test, log capture and
// a tap on the mixed output.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "dcb_test_support.h"
#include "core/bgload.h"
#include "files/file.h"
#include "lib_test_vm.h"
#include "media/sound.h"

namespace soundtest {

// A PCM WAV: `frames` sample frames of `channels` 16-bit samples, every
// sample `value`.
inline std::vector<uint8_t> wav_bytes(int frames, int rate = 22050, int channels = 1,
                                      int16_t value = 8000) {
    const uint32_t data = (uint32_t)(frames * channels * 2);
    std::vector<uint8_t> b;
    b.reserve(44 + data);
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; i++) b.push_back((uint8_t)(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back((uint8_t)v);
        b.push_back((uint8_t)(v >> 8));
    };
    auto tag = [&](const char *t) {
        for (int i = 0; i < 4; i++) b.push_back((uint8_t)t[i]);
    };
    tag("RIFF");
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16((uint16_t)channels);
    u32((uint32_t)rate);
    u32((uint32_t)(rate * channels * 2));
    u16((uint16_t)(channels * 2));
    u16(16);
    tag("data");
    u32(data);
    for (int i = 0; i < frames * channels; i++) u16((uint16_t)value);
    return b;
}

// The last buffer the mixer produced (post-mix tap), as 16-bit samples.
class MixTap {
public:
    MixTap() { Mix_SetPostMix(tap, this); }
    ~MixTap() { Mix_SetPostMix(nullptr, nullptr); }
    // Waits (up to a second) for a buffer mixed after this call.
    std::vector<int16_t> next() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fresh_ = false;
        }
        for (int i = 0; i < 200; i++) {
            SDL_Delay(5);
            std::lock_guard<std::mutex> lock(mutex_);
            if (fresh_) return samples_;
        }
        return {};
    }

private:
    static void SDLCALL tap(void *self, Uint8 *stream, int len) {
        MixTap *t = (MixTap *)self;
        std::lock_guard<std::mutex> lock(t->mutex_);
        t->samples_.assign((int16_t *)stream, (int16_t *)(stream + len));
        t->fresh_ = true;
    }
    std::mutex mutex_;
    std::vector<int16_t> samples_;
    bool fresh_ = false;
};

// Each test starts with the device closed, no songs or sounds, the default
// settings in program variables and a fresh folder for its files.
class SoundTest : public libtest::LibTest {
protected:
    void SetUp() override {
        LibTest::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        settings_ = libtest::vm_block(12);
        freq() = 44100;
        mode() = SOUND_MODE_STEREO;
        channels() = 8;
        sound_use_settings({&freq(), &mode(), &channels()});
        sound_startup();
        // The mixer marks a paused channel with the tick count, so a pause at
        // tick 0 would not take: let the clock pass its first millisecond.
        while (SDL_GetTicks64() == 0) SDL_Delay(1);
        char tmpl[] = "/tmp/sound_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        files_at_start_ = opened_files;
    }
    void TearDown() override {
        sound_shutdown();
        sound_use_settings({nullptr, nullptr, nullptr});
        EXPECT_EQ(opened_files, files_at_start_) << "a stream was leaked or closed twice";
        std::filesystem::remove_all(dir_);
    }

    int32_t &freq() { return *libtest::at<int32_t>(settings_); }
    int32_t &mode() { return *libtest::at<int32_t>(settings_ + 4); }
    int32_t &channels() { return *libtest::at<int32_t>(settings_ + 8); }

    std::string write(const std::string &name, const std::vector<uint8_t> &bytes) {
        const std::string path = dir_ + "/" + name;
        EXPECT_TRUE(dcbtest::write_bytes(path, bytes));
        return path;
    }
    std::string wav(const std::string &name, int frames = 2205) { return write(name, wav_bytes(frames)); }

    // Native calls with their parameter words.
    static int call(SysFunc f, std::vector<int> params = {}) {
        params.push_back(0);  // room for functions without parameters
        return f(nullptr, params.data());
    }
    static int call_path(SysFunc f, const std::string &path) { return call(f, {libtest::arg(path.c_str())}); }

    // Waits for a background load's result variable to leave -2.
    static int wait_result(int var) {
        for (int i = 0; i < 2000; i++) {
            const int v = bgload_result_read(libtest::at<int>(var));
            if (v != -2) return v;
            SDL_Delay(1);
        }
        return -2;
    }

    int settings_ = 0;
    std::string dir_;
    int files_at_start_ = 0;
};

}  // namespace soundtest
