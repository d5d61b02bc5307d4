// The video mode on SDL's offscreen driver, the mode's pure rules, the
// mod_video wrappers and the screenshot of a presented frame.
#include <gtest/gtest.h>

#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "modules/libvideo/libvideo.h"
#include "core/run_options.h"
#include "core/vm_mem.h"
#include "graphics/bitmap.h"
#include "graphics/grbase.h"
#include "graphics/grlib.h"
#include "graphics/region.h"
#include "modules/mod_video/mod_video.h"
#include "modules/modules.h"
#include "render/frame.h"
#include "render/screenshot.h"
#include "render/video.h"

namespace {

// 16896 is 512 + 16384, so one value tests two bits together. The third row shows that the
// script's variable turns on full screen without any mode bit.
TEST(VideoModeRules, GraphModeBits) {
    struct Case { int graph_mode, script_fs; VideoModeFlags want; } cases[] = {
        {0, 0, {0, 0, 0, 0}},
        {16896, 0, {1, 0, 0, 1}},        // full screen + wait vsync
        {0, 1, {1, 0, 0, 0}},            // the script's full_screen
        {4096 | 8192 | 32, 0, {0, 1, 1, 0}},   // depth bits are ignored
    };
    for (const Case &c : cases) {
        VideoModeFlags f = gr_video_mode_flags(c.graph_mode, c.script_fs);
        EXPECT_EQ(f.full_screen, c.want.full_screen) << c.graph_mode;
        EXPECT_EQ(f.grab_input, c.want.grab_input) << c.graph_mode;
        EXPECT_EQ(f.frameless, c.want.frameless) << c.graph_mode;
        EXPECT_EQ(f.waitvsync, c.want.waitvsync) << c.graph_mode;
    }
}

// An environment value of 0, 1 or 2 wins over the script's. Others, such as 3 or 10, leave the
// script's choice in place, so 10 is not taken for a 1.
TEST(VideoModeRules, ScaleQualityHint) {
    struct Case { int script; const char *env; const char *want; } cases[] = {
        {1, nullptr, "linear"},  {0, nullptr, "nearest"}, {2, nullptr, "best"},
        {-56, nullptr, "nearest"},   // byte 200 read as signed
        {1, "3", "linear"},      {1, "0", "nearest"},     {0, "2", "best"},
        {0, "1", "linear"},      {2, "10", "best"},       {2, "", "best"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(gr_scale_quality_hint((int8_t)c.script, c.env), c.want)
            << c.script << " " << (c.env ? c.env : "(none)");
}

TEST(VideoModeRules, WindowSizeFromScaleResolution) {
    int w, h;
    // The value packs width * 10000 + height: 12800720 splits into 1280 and 720.
    gr_video_window_size(12800720, 640, 480, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // Besides -1 and 0, a value with one half missing is refused as a whole: 12800000 has height 0
    // and 720 has width 0, so both give the mode's own size.
    for (int sr : {-1, 0, 12800000, 720}) {
        gr_video_window_size(sr, 640, 480, &w, &h);
        EXPECT_EQ(w, 640) << sr;
        EXPECT_EQ(h, 480) << sr;
    }
}

// Offscreen video with libvideo's globals bound to VM words.
class VideoMode : public ::testing::Test {
protected:
    uint8_t *globals = nullptr;
    Region saved_region0;

    void SetUp() override {
        // Setting a mode resizes region 0, which is shared by the whole program, so it is kept
        // here and put back in TearDown.
        saved_region0 = regions[0];
        // The last argument 0 keeps a driver already chosen in the environment. The two scale
        // variables are removed because they would override the words the tests set.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        unsetenv("SCALE_RESOLUTION");
        unsetenv("SCALE_QUALITY");
        gr_core_init();
        globals = (uint8_t *)vm_calloc(5, 4);
        video_globals.rows = libvideo_globals_fixup;
        for (int i = 0; i < 5; i++) {
            libvideo_globals_fixup[i].data = (int)vm_addr(globals + 4 * i);
            // The fifth variable, scale_quality, is a single byte at offset 16; the other four are
            // whole words.
            libvideo_globals_fixup[i].size = i == 4 ? 1 : 4;
            libvideo_globals_fixup[i].elements = 1;
        }
        word(2) = -1;      // scale_resolution
        globals[16] = 1;   // scale_quality
        // The module writes to the bound words while it initializes (VIDEO_FULLSCREEN sets a bit
        // in word 0), so the rows must be bound before this call.
        libvideo_module_initialize();
        gr_frame_reset();
    }
    void TearDown() override {
        libvideo_module_finalize();
        bitmap_destroy(background);
        // A mode of the same size keeps the existing background, so the pointer is cleared to make
        // the next test start without one.
        background = nullptr;
        scr_width = 320;
        scr_height = 240;
        regions[0] = saved_region0;
        for (int i = 0; i < 5; i++) libvideo_globals_fixup[i] = {libvideo_globals_fixup[i].var, 0, -1, -1};
        vm_free(globals);
        gr_frame_reset();
    }
    // Counts in 4-byte words, so word(2) is the variable at byte offset 8.
    int32_t &word(int i) { return ((int32_t *)globals)[i]; }

    // SDL reports 0 x 0 when the renderer has no logical size, which is how the tests recognise an
    // unscaled mode.
    static void logical(int *w, int *h) { SDL_RenderGetLogicalSize(renderer, w, h); }
};

TEST_F(VideoMode, ScaledWindowThenSecondModeKeepsTheWindow) {
    word(2) = 12800720;
    ASSERT_EQ(gr_set_mode(640, 480), 0);
    int w, h, lw, lh;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    EXPECT_EQ(renderer_width, 1280);
    logical(&lw, &lh);
    EXPECT_EQ(lw, 640);
    EXPECT_EQ(lh, 480);
    EXPECT_STREQ(renderer_info.name, "software");
    SDL_Window *first = window;

    // The second mode changes the logical size, the screen and the background, while the window
    // and its 1280 x 720 size stay.
    ASSERT_EQ(gr_set_mode(320, 200), 0);
    EXPECT_EQ(window, first);
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 1280);
    logical(&lw, &lh);
    EXPECT_EQ(lw, 320);
    EXPECT_EQ(lh, 200);
    EXPECT_EQ(screen->w, 320);
    EXPECT_EQ(screen->h, 200);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->width, 320u);
    EXPECT_EQ(background->height, 200u);
    // Region bounds are inclusive, so a width of 320 ends at 319.
    EXPECT_EQ(regions[0].x2, 319);
    EXPECT_EQ(regions[0].y2, 199);
    EXPECT_EQ(scr_width, 320);
    EXPECT_EQ(scr_initialized, 1);
}

TEST_F(VideoMode, FullScreenVsyncModeAsksForBoth) {
    word(0) = 16896;
    ASSERT_EQ(gr_set_mode(64, 48), 0);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    EXPECT_TRUE(renderer_info.flags & SDL_RENDERER_PRESENTVSYNC);
    EXPECT_EQ(full_screen, 1);
    EXPECT_EQ(waitvsync, 1);
    EXPECT_EQ(grab_input, 0);
}

// With scale_resolution at -1 the first mode makes a 200 x 100 window, and later modes keep it.
// The 100 x 50 mode therefore needs scaling, while 200 x 100 matches the output again.
TEST_F(VideoMode, ModeOfTheOutputSizeSetsNoLogicalSize) {
    ASSERT_EQ(gr_set_mode(200, 100), 0);
    int lw = -1, lh = -1;
    logical(&lw, &lh);
    EXPECT_EQ(lw, 0);
    EXPECT_EQ(lh, 0);
    ASSERT_EQ(gr_set_mode(100, 50), 0);
    logical(&lw, &lh);
    EXPECT_EQ(lw, 100);
    ASSERT_EQ(gr_set_mode(200, 100), 0);   // back to the output size: no scaling left over
    logical(&lw, &lh);
    EXPECT_EQ(lw, 0);
}

TEST_F(VideoMode, SameSizeKeepsTheBackgroundAndItsPixels) {
    ASSERT_EQ(gr_set_mode(64, 48), 0);
    Graph *bg = background;
    ((uint32_t *)bg->data)[5] = 0xff123456u;
    // The bitmap and the pixel written above survive, but the background is still marked changed.
    ASSERT_EQ(gr_set_mode(64, 48), 0);
    EXPECT_EQ(background, bg);
    EXPECT_EQ(((uint32_t *)bg->data)[5], 0xff123456u);
    EXPECT_EQ(background->modified, GRAPH_CHANGED);
    // A difference in width alone is enough to get a background of the new size.
    ASSERT_EQ(gr_set_mode(32, 48), 0);
    EXPECT_EQ(background->width, 32u);
}

TEST_F(VideoMode, EnvironmentScaleResolutionOverridesTheScript) {
    // The leading zero does not make the number octal: it is read as decimal 1280096, which splits
    // into 128 and 96.
    setenv("SCALE_RESOLUTION", "01280096", 1);
    ASSERT_EQ(gr_set_mode(64, 48), 0);
    unsetenv("SCALE_RESOLUTION");
    int w, h;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 96);
    EXPECT_EQ(scale_resolution, 1280096);
}

std::vector<std::string> captured_logs;
void capture_log(void *, int, SDL_LogPriority priority, const char *message) {
    // Keeps messages of info priority only, the level at which the deprecation warning is logged.
    if (priority == SDL_LOG_PRIORITY_INFO) captured_logs.push_back(message);
}

TEST_F(VideoMode, SetModeWithDepthWarnsAndStoresTheMode) {
    SDL_LogOutputFunction old_fn;
    void *old_data;
    // SDL has one log callback for the whole process, so the old one is saved here and restored
    // before the checks, also for later tests.
    SDL_LogGetOutputFunction(&old_fn, &old_data);
    SDL_LogSetOutputFunction(capture_log, nullptr);
    captured_logs.clear();
    int params[3] = {320, 240, 16};
    int r = modvideo_set_mode_depth(nullptr, params);
    // The third parameter is the depth: 16 above brings the warning, 0 here does not, so exactly
    // one is expected in total.
    int params2[3] = {320, 240, 0};
    modvideo_set_mode_depth(nullptr, params2);
    SDL_LogSetOutputFunction(old_fn, old_data);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(word(0), 0);
    EXPECT_EQ(scr_width, 320);
    int warnings = 0;
    for (const std::string &m : captured_logs)
        if (m.find("DEPRECATION WARNING: Setting the bit depth in set_mode is no longer valid") == 0) warnings++;
    EXPECT_EQ(warnings, 1);
}

TEST_F(VideoMode, EnvironmentFullScreenSetsTheGraphModeBit) {
    // The variable is read during initialization, so the module that SetUp started is shut down
    // and started again with it set.
    libvideo_module_finalize();
    setenv("VIDEO_FULLSCREEN", "1", 1);
    libvideo_module_initialize();
    unsetenv("VIDEO_FULLSCREEN");
    EXPECT_EQ(word(0), 512);
}

// Reads a PNG as RGBA; empty when it cannot.
std::vector<uint8_t> read_png(const char *path, int *w, int *h) {
    png_image image = {};
    // libpng wants the structure zeroed and its version set before reading begins.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return {};
    // The format must be set before the size is computed, since it decides the bytes per pixel: 64
    // x 48 pixels in RGBA need 12288 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return {};
    *w = (int)image.width;
    *h = (int)image.height;
    return px;
}

TEST_F(VideoMode, ScreenshotHoldsTheLastPresentedFrame) {
    std::string path = testing::TempDir() + "video_screenshot_test.png";
    // An image left by an earlier run must not pass for this one's result.
    remove(path.c_str());
    // The option points into path's own storage, so path has to stay alive and unchanged until the
    // option is cleared below.
    run_options.screenshot = path.c_str();
    screenshot_reset();
    word(2) = 640048;   // a 64 x 48 window over a 32 x 24 screen
    ASSERT_EQ(gr_set_mode(32, 24), 0);
    // Speed 64 completes a fade in one step, so each frame is filled with a single colour, and the
    // colour in the file tells which frame was saved.
    gr_fade_init(0, 0, 255, 255, 64);   // blue at once
    gr_draw_frame();
    gr_fade_init(255, 0, 0, 255, 64);   // red: the last frame
    gr_draw_frame();
    // The module is shut down before the file is read; TearDown then calls finalize a second time.
    libvideo_module_finalize();
    run_options.screenshot = nullptr;

    int w = 0, h = 0;
    std::vector<uint8_t> px = read_png(path.c_str(), &w, &h);
    ASSERT_FALSE(px.empty());
    // The image has the window's size, 64 x 48, not the 32 x 24 of the mode.
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    for (size_t i = 0; i < px.size(); i += 4) {
        ASSERT_EQ(px[i], 255) << i;
        ASSERT_EQ(px[i + 1], 0) << i;
        ASSERT_EQ(px[i + 2], 0) << i;
        ASSERT_EQ(px[i + 3], 255) << i;
    }
    remove(path.c_str());
    screenshot_reset();
}

TEST(VideoScreenshot, UnwritablePathFailsCleanly) {
    uint32_t px[4] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0};
    // The last argument is the row length in bytes: 2 pixels of 4 bytes make 8. The first call
    // fails on the missing directory, the second on the null pixels.
    EXPECT_FALSE(screenshot_write_png("/nonexistent-dir/x.png", px, 2, 2, 8));
    EXPECT_FALSE(screenshot_write_png("/tmp/x.png", nullptr, 2, 2, 8));
}

}  // namespace
