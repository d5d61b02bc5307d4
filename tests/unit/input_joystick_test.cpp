// Joysticks and game controllers against SDL's virtual joysticks: the
// queries read SDL's current state, bad numbers answer the failure values,
// and controller handles reuse the first closed entry.
#include <gtest/gtest.h>

#include <SDL.h>

#include "modules/libjoy/libjoy.h"
#include "modules/mod_gamecontroller/mod_gamecontroller.h"
#include "input/gamecontroller.h"
#include "input/joystick.h"

namespace {

// Starts SDL's joystick support for each test and removes the virtual devices afterwards. The
// tests initialise the module they need themselves, after attaching, so that it finds the devices.
class JoystickFixture : public ::testing::Test {
protected:
    // Device indexes from SDL, filled from the front; the first `attached` entries are in use.
    // There is room for three devices in one test.
    int devices[3] = {-1, -1, -1};
    int attached = 0;

    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        // Both modules are finalised before the devices go, while their handles still refer to
        // attached ones. This runs after every test, so each finaliser must also cope with a
        // module that was never initialised.
        mod_gamecontroller_module_finalize();
        libjoy_module_finalize();
        // Goes from the last to the first because SDL renumbers the higher device indexes when a
        // lower one is removed.
        for (int i = attached - 1; i >= 0; i--) SDL_JoystickDetachVirtual(devices[i]);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    }
    // A virtual device with 6 axes, 15 buttons and 1 hat.
    int attach(SDL_JoystickType type) {
        int d = SDL_JoystickAttachVirtual(type, 6, 15, 1);
        EXPECT_GE(d, 0) << SDL_GetError();
        devices[attached++] = d;
        return d;
    }
};

TEST_F(JoystickFixture, NoDeviceAnswersFailureValues) {
    libjoy_module_initialize();
    ASSERT_EQ(libjoy_num(), 0);
    EXPECT_EQ(libjoy_get_button(0), 0);   // nothing selected yet
    // Selecting answers the number it was given, even though no joystick 4 exists; the queries
    // that follow then answer 0.
    EXPECT_EQ(libjoy_select(4), 4);
    EXPECT_EQ(libjoy_buttons(), 0);
    EXPECT_EQ(libjoy_axes_specific(0), 0);
    EXPECT_EQ(libjoy_get_hat_specific(-1, 0), 0);
    // Marker values: their sum of 24 further down shows that the failed calls wrote to none of
    // them.
    int dx = 7, dy = 8, z = 9;
    EXPECT_EQ(libjoy_get_ball_specific(0, 0, &dx, &dy), -1);
    EXPECT_EQ(libjoy_get_accel(&dx, &dy, &z), -1);
    EXPECT_EQ(dx + dy + z, 24);
    EXPECT_EQ(libjoy_rumble(0, 300, -5, 500), -1);
    mod_gamecontroller_module_initialize();
    EXPECT_EQ(gamecontroller_open(0), -1);
    EXPECT_EQ(check_controller_id(0), 0);
    EXPECT_STREQ(gamecontroller_name(99), "INVALID");
}

TEST_F(JoystickFixture, ReadsTheCurrentStateWithRangeChecks) {
    int d = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    libjoy_module_initialize();
    ASSERT_EQ(libjoy_num(), 1);
    // The handle opened by the module is also used to set the virtual state, so the test and the
    // queries share one device.
    SDL_Joystick *j = joy_handles[d];
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(j, 2, SDL_PRESSED), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(j, 1, -12345), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_RIGHTUP), 0);
    // SDL applies the virtual values only on an update; without this call the queries would still
    // see the old state.
    SDL_JoystickUpdate();

    EXPECT_EQ(libjoy_buttons_specific(0), 15);
    EXPECT_EQ(libjoy_axes_specific(0), 6);
    EXPECT_EQ(libjoy_hats_specific(0), 1);
    EXPECT_EQ(libjoy_balls_specific(0), 0);
    EXPECT_EQ(libjoy_get_button_specific(0, 2), 1);
    EXPECT_EQ(libjoy_get_button_specific(0, 3), 0);
    EXPECT_EQ(libjoy_get_position_specific(0, 1), -12345);
    // Right and up are the bits 2 and 1, so the combined direction reads 3.
    EXPECT_EQ(libjoy_get_hat_specific(0, 0), 3);
    // out of the device's own range, or another joystick
    EXPECT_EQ(libjoy_get_button_specific(0, 15), 0);
    EXPECT_EQ(libjoy_get_position_specific(0, -1), 0);
    EXPECT_EQ(libjoy_get_hat_specific(0, 1), 0);
    EXPECT_EQ(libjoy_get_ball_specific(0, 0, nullptr, nullptr), -1);
    EXPECT_EQ(libjoy_get_button_specific(1, 2), 0);
    EXPECT_EQ(libjoy_rumble(1, 10, 10, 10), -1);

    // Button 2 is held on joystick 0, yet the answer is 0 until that joystick is selected.
    EXPECT_EQ(libjoy_get_button(2), 0);   // none selected
    libjoy_select(0);
    EXPECT_EQ(libjoy_get_button(2), 1);
    EXPECT_EQ(libjoy_get_position(1), -12345);
    EXPECT_EQ(libjoy_buttons(), 15);
}

// The input is limited to 0..255 and then multiplied by 257, which maps 255 exactly to 65535; 128
// gives 32896.
TEST(JoystickRumble, StrengthIsClampedAndScaled) {
    const struct { int in; Uint16 out; } cases[] = {
        {300, 65535}, {-5, 0}, {0, 0}, {1, 257}, {128, 32896}, {255, 65535},
    };
    for (const auto &c : cases) EXPECT_EQ(joy_rumble_strength(c.in), c.out) << c.in;
}

TEST_F(JoystickFixture, ControllerHandlesReuseTheFirstClosedEntry) {
    for (int i = 0; i < 3; i++) attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    mod_gamecontroller_module_initialize();
    ASSERT_EQ(gamecontroller_num(), 3);
    ASSERT_TRUE(SDL_IsGameController(devices[0]));
    // The result is an index into the module's own table, not the SDL device index; the first two
    // opens take entries 0 and 1.
    int a = gamecontroller_open(devices[0]);
    int b = gamecontroller_open(devices[1]);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(check_controller_id(b), 1);
    EXPECT_STRNE(gamecontroller_name(a), "INVALID");
    EXPECT_EQ(gamecontroller_get_button(a, 0), 0);
    EXPECT_EQ(gamecontroller_close(a), 0);
    // A closed entry refuses a second close, and the queries after it answer their failure values.
    EXPECT_EQ(gamecontroller_close(a), -1);
    EXPECT_EQ(gamecontroller_get_button(a, 0), -1);
    EXPECT_EQ(gamecontroller_get_axis(a, 0), -1);
    EXPECT_EQ(gamecontroller_rumble(a, 1, 1, 1), -1);
    EXPECT_STREQ(gamecontroller_name(a), "INVALID");
    // Entry 0 is free again while 1 is still open, so the third device gets 0 and not 2.
    EXPECT_EQ(gamecontroller_open(devices[2]), 0);
    EXPECT_EQ(gamecontroller_open(99), -1);
    EXPECT_EQ(gamecontroller_get_axis(-1, 0), -1);
}

TEST_F(JoystickFixture, PlainJoystickIsNotOpenedAsController) {
    // Attached by hand because attach() fixes the shape at 6 axes; it is still recorded in devices
    // so that TearDown detaches it.
    int d = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_WHEEL, 1, 1, 0);
    ASSERT_GE(d, 0) << SDL_GetError();
    devices[attached++] = d;
    mod_gamecontroller_module_initialize();
    // If SDL has a controller mapping for this device, there is no plain joystick to test with.
    if (SDL_IsGameController(d)) GTEST_SKIP() << "SDL maps this virtual device";
    EXPECT_EQ(gamecontroller_open(d), -1);
}

}  // namespace
