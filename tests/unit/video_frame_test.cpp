// Frame pacing, fps counters and the fade, on a simulated clock.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/vm_mem.h"
#include "modules/modules.h"
#include "render/frame.h"

namespace {

// The simulated clock, in milliseconds: it moves only when fake_delay or a test adds to it, so
// expected times are exact and no test really sleeps.
uint64_t fake_now;
std::vector<uint32_t> sleeps;

uint64_t fake_ticks() { return fake_now; }
// Records the sleep and moves the clock by the same amount, as a real sleep would; without the
// advance, the pacing code would see no time pass between waits.
void fake_delay(uint32_t ms) {
    sleeps.push_back(ms);
    fake_now += ms;
}

// librender's fps, speed_gauge, frame_time and fading bound to VM words.
class VideoFrame : public ::testing::Test {
protected:
    int32_t *globals = nullptr;

    void SetUp() override {
        // State left by an earlier test goes first, then the fake clock is installed, so the first
        // wait of each test starts measuring from 1000.
        gr_frame_reset();
        gr_frame_set_clock(fake_ticks, fake_delay);
        fake_now = 1000;
        sleeps.clear();
        globals = (int32_t *)vm_calloc(8, 4);
        render_globals.rows = librender_globals_fixup;
        // The rows hold VM addresses rather than native pointers. Row i is bound to the 4-byte
        // word i, which is how the accessors below find their values.
        for (int i = 0; i < 6; i++) {
            librender_globals_fixup[i].data = (int)vm_addr(globals + i);
            librender_globals_fixup[i].size = 4;
            librender_globals_fixup[i].elements = 1;
        }
    }
    void TearDown() override {
        // The table outlives the test, so each row is unbound before its word is freed; only the
        // variable's own entry is kept.
        for (int i = 0; i < 6; i++) librender_globals_fixup[i] = {librender_globals_fixup[i].var, 0, -1, -1};
        vm_free(globals);
        gr_frame_set_clock(nullptr, nullptr);
        gr_frame_reset();
    }
    int fps() const { return globals[0]; }
    int speed_gauge() const { return globals[1]; }
    float frame_time() const {
        // Word 2 holds the bits of a float in an integer array; copying the bytes reads them
        // without breaking the aliasing rules.
        float f;
        memcpy(&f, &globals[2], 4);
        return f;
    }
    int fading() const { return globals[5]; }

    // Runs `frames` waits, the program spending `work_ms` before each.
    void run(int frames, uint32_t work_ms) {
        for (int i = 0; i < frames; i++) {
            fake_now += work_ms;
            gr_wait_frame();
        }
    }
};

TEST_F(VideoFrame, FastProgramSleepsToTheRateAndCountsIt) {
    run(1, 0);
    EXPECT_TRUE(sleeps.empty());   // the first wait only starts measuring
    // With no work, each wait sleeps the whole 40 ms period. 25 of them take the clock from 1000
    // to 2000, one full second, which gives 25 fps and a gauge of 100.
    run(25, 0);
    ASSERT_EQ(sleeps.size(), 25u);
    for (uint32_t s : sleeps) EXPECT_EQ(s, 40u);
    EXPECT_EQ(fake_now, 2000u);
    EXPECT_EQ(fps(), 25);
    EXPECT_EQ(speed_gauge(), 100);
    EXPECT_FLOAT_EQ(frame_time(), 0.04f);
    EXPECT_EQ(jump, 0);
}

TEST_F(VideoFrame, PartlyBusyProgramSleepsOnlyTheRest) {
    run(1, 0);
    // 15 ms of the 40 ms period are already spent when the wait begins, so 25 ms remain to sleep.
    run(10, 15);
    ASSERT_EQ(sleeps.size(), 10u);
    for (uint32_t s : sleeps) EXPECT_EQ(s, 25u);
    EXPECT_FLOAT_EQ(frame_time(), 0.04f);   // the whole period, not only the busy part
}

TEST_F(VideoFrame, NoPacingCountsRealFrames) {
    gr_set_fps(0, 0);
    run(1, 0);
    // 100 rounds of 10 ms fill one second, so the counter reads 100 although no wait slept.
    run(100, 10);
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(fps(), 100);
    EXPECT_EQ(speed_gauge(), 100);
}

TEST_F(VideoFrame, SlowProgramSkipsAtMostMaxJumpPicturesInARow) {
    run(1, 0);
    std::vector<int> jumps;
    // Each round takes 100 ms against a 40 ms period, so there is never time left to sleep. jump
    // counts up to 2, then falls back to 0 so that a picture is shown again.
    for (int i = 0; i < 9; i++) {
        run(1, 100);
        jumps.push_back(jump);
    }
    EXPECT_EQ(jumps, (std::vector<int>{1, 2, 0, 1, 2, 0, 1, 2, 0}));
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(VideoFrame, SetFpsRestartsPacingOnlyWhenSomethingChanges) {
    run(1, 0);
    run(3, 100);   // jump is 1, 2, 0: the window restarted
    run(1, 100);
    ASSERT_EQ(jump, 1);
    gr_set_fps(25, 2);   // unchanged: pacing goes on
    EXPECT_EQ(jump, 1);
    // The new rate clears the pending jump and gives a period of 1000 / 50 = 20 ms.
    gr_set_fps(50, 0);
    EXPECT_EQ(jump, 0);
    EXPECT_FLOAT_EQ(frame_ms, 20.0f);
    run(1, 0);   // restarts measuring: no sleep
    EXPECT_TRUE(sleeps.empty());
    run(1, 0);
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_EQ(sleeps[0], 20u);
}

// Alphas the overlay shows over `frames` steps (-1: not drawn).
std::vector<int> fade_alphas(int frames) {
    std::vector<int> out;
    for (int i = 0; i < frames; i++) {
        uint8_t c[4];
        // c has no initial value, so its alpha is read only when the call reports an overlay to
        // draw.
        out.push_back(gr_fade_advance(c) ? c[3] : -1);
    }
    return out;
}

TEST_F(VideoFrame, FadeOutThenInReturnsToNoOverlay) {
    gr_fade_init(0, 0, 0, 255, 8);
    EXPECT_EQ(fading(), 1);
    // Speed 8 moves an eighth of the way per step, as 64 is the whole fade: 255 * 8 / 64 truncates
    // to 31, 255 * 16 / 64 to 63, and the eighth step reaches 255.
    EXPECT_EQ(fade_alphas(9), (std::vector<int>{31, 63, 95, 127, 159, 191, 223, 255, 255}));
    EXPECT_EQ(gr_fade_state().on, 0);
    EXPECT_EQ(fading(), 0);
    uint8_t c[4];
    ASSERT_TRUE(gr_fade_advance(c));   // a faded-out screen stays dark
    EXPECT_EQ(c[0] + c[1] + c[2], 0);

    gr_fade_init(0, 0, 0, 0, 8);
    EXPECT_EQ(fade_alphas(9), (std::vector<int>{223, 191, 159, 127, 95, 63, 31, 0, -1}));
    EXPECT_EQ(gr_fade_state().set, 0);
}

TEST_F(VideoFrame, FadeOverlayTakesTheTargetColour) {
    gr_fade_init(200, 100, 50, 128, 64);
    uint8_t c[4];
    ASSERT_TRUE(gr_fade_advance(c));
    EXPECT_EQ(c[0], 200);
    EXPECT_EQ(c[1], 100);
    EXPECT_EQ(c[2], 50);
    EXPECT_EQ(c[3], 128);
    EXPECT_EQ(gr_fade_state().pos[0], 255);   // only the alpha of the overlay moves
}

TEST_F(VideoFrame, FadeToTheOverlayColourStopsAndStartsNothing) {
    gr_fade_init(0, 0, 0, 255, 8);
    fade_alphas(2);
    // The first fade stopped at 255 * 16 / 64 = 63. This one asks for alpha 128, yet the overlay
    // neither moves there nor goes away.
    gr_fade_init(255, 255, 255, 128, 4);
    EXPECT_EQ(gr_fade_state().on, 0);
    EXPECT_EQ(fading(), 0);
    EXPECT_EQ(fade_alphas(2), (std::vector<int>{63, 63}));   // the overlay stays as it was
}

TEST_F(VideoFrame, NegativeSpeedEndsAtOnceWithTheStartingAlpha) {
    gr_fade_init(0, 0, 0, 255, 16);
    fade_alphas(2);   // alpha 127
    gr_fade_init(0, 0, 0, 255, -8);
    EXPECT_EQ(fade_alphas(1), (std::vector<int>{127}));
    EXPECT_EQ(gr_fade_state().on, 0);
    EXPECT_EQ(gr_fade_state().step, 0);
}

TEST_F(VideoFrame, ExtremeSpeedsEndAtOnce) {
    gr_fade_init(0, 0, 0, 255, 2147483647);
    EXPECT_EQ(fade_alphas(1), (std::vector<int>{255}));
    EXPECT_EQ(gr_fade_state().on, 0);
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
    gr_fade_init(0, 0, 0, 0, -2147483647 - 1);
    EXPECT_EQ(fade_alphas(1), (std::vector<int>{255}));   // ended with its starting alpha
    EXPECT_EQ(gr_fade_state().on, 0);
}

TEST_F(VideoFrame, FadeEndsEarlyWhenItsAlphaReachesTheTarget) {
    gr_fade_init(0, 0, 0, 1, 64);
    EXPECT_EQ(fade_alphas(1), (std::vector<int>{1}));
    gr_fade_init(0, 0, 0, 0, 40);
    EXPECT_EQ(fade_alphas(1), (std::vector<int>{0}));   // 1 - 40/64 truncates to the target
    EXPECT_EQ(gr_fade_state().on, 0);
    // The fade ended on its alpha, yet step reads 64, the same as after a complete fade.
    EXPECT_EQ(gr_fade_state().step, 64);
    EXPECT_EQ(fade_alphas(1), (std::vector<int>{-1}));
}

}  // namespace
