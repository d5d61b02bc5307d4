// The event pump and libwm: which event kinds the pump drops and which it
// leaves for the hooks, the quit request and the window-state globals.
#include <cstdlib>

#include "modules/libvideo/libvideo.h"
#include "core/instance.h"
#include "graphics/bitmap.h"
#include "graphics/grbase.h"
#include "graphics/grlib.h"
#include "graphics/region.h"
#include "input_test_support.h"
#include "render/video.h"

namespace {

using InputPump = InputFixture;

TEST_F(InputPump, DropsTheKindsNoHookTakesAndKeepsTheRest) {
    const Uint32 dropped[] = {
        SDL_TEXTEDITING, SDL_TEXTINPUT, SDL_KEYMAPCHANGED, SDL_JOYAXISMOTION,
        SDL_JOYBUTTONDOWN, SDL_JOYDEVICEADDED, SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERSENSORUPDATE,
        SDL_DOLLARGESTURE, SDL_CLIPBOARDUPDATE, SDL_DROPFILE, SDL_AUDIODEVICEADDED,
        SDL_SENSORUPDATE, SDL_RENDER_TARGETS_RESET, SDL_USEREVENT, SDL_LASTEVENT - 1,
    };
    const Uint32 kept[] = {
        SDL_QUIT, SDL_APP_WILLENTERBACKGROUND, SDL_WINDOWEVENT, SDL_KEYDOWN, SDL_KEYUP,
        SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL, SDL_FINGERDOWN, SDL_FINGERMOTION,
    };
    for (Uint32 t : dropped) push_type(t);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);   // off by default; its event copies a message
    alignas(16) static unsigned char msg[4096] = {};   // larger than any SDL_SysWMmsg
    SDL_Event wm{};
    wm.type = SDL_SYSWMEVENT;
    wm.syswm.msg = (SDL_SysWMmsg *)msg;
    push(wm);
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    for (Uint32 t : kept) push_type(t);
    dump_new_events();
    ASSERT_EQ(queued(), (int)(sizeof(kept) / sizeof(kept[0])));
    for (Uint32 t : kept) EXPECT_EQ(queued(t, t), 1) << std::hex << t;
}

using InputWindow = InputFixture;

TEST_F(InputWindow, QuitSetsExitStatusForExactlyOneFrame) {
    push_type(SDL_QUIT);
    frame();
    EXPECT_EQ(g(EXIT_STATUS), 1);
    frame();
    EXPECT_EQ(g(EXIT_STATUS), 0);
    EXPECT_EQ(queued(), 0);
}

TEST_F(InputWindow, WindowEventsSetTheirGlobals) {
    struct Case { Uint8 event; int word, value; } cases[] = {
        {SDL_WINDOWEVENT_HIDDEN, WINDOW_STATUS, 0},      {SDL_WINDOWEVENT_SHOWN, WINDOW_STATUS, 1},
        {SDL_WINDOWEVENT_MINIMIZED, WINDOW_STATUS, 0},   {SDL_WINDOWEVENT_RESTORED, WINDOW_STATUS, 1},
        {SDL_WINDOWEVENT_LEAVE, MOUSE_STATUS, 0},        {SDL_WINDOWEVENT_ENTER, MOUSE_STATUS, 1},
        {SDL_WINDOWEVENT_FOCUS_LOST, FOCUS_STATUS, 0},   {SDL_WINDOWEVENT_FOCUS_GAINED, FOCUS_STATUS, 1},
    };
    for (const Case &c : cases) {
        push_window(c.event);
        push_window(SDL_WINDOWEVENT_MOVED);   // changes nothing
        frame();
        EXPECT_EQ(g(c.word), c.value) << (int)c.event;
        EXPECT_EQ(g(EXIT_STATUS), 0);
    }
    EXPECT_EQ(window, nullptr);   // restoring without a mode makes no window
}

TEST_F(InputWindow, LaterEventsOfAFrameWinAndOthersStayForTheirHooks) {
    push_window(SDL_WINDOWEVENT_FOCUS_LOST);
    push_type(SDL_APP_DIDENTERFOREGROUND);
    push_type(SDL_MOUSEMOTION);
    push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
    push_window(SDL_WINDOWEVENT_MINIMIZED);
    dump_new_events();
    wm_events();
    EXPECT_EQ(g(FOCUS_STATUS), 1);
    EXPECT_EQ(g(WINDOW_STATUS), 0);
    EXPECT_EQ(queued(), 1);   // the mouse motion, for the mouse hook
    EXPECT_EQ(queued(SDL_MOUSEMOTION, SDL_MOUSEMOTION), 1);

    for (int i = 0; i < 4; i++) unbind(libwm_globals_fixup[i]);
    push_type(SDL_QUIT);
    push_window(SDL_WINDOWEVENT_SHOWN);
    wm_events();              // unbound globals: taken, nothing written
    EXPECT_EQ(g(WINDOW_STATUS), 0);
    EXPECT_EQ(queued(SDL_QUIT, SDL_WINDOWEVENT), 0);
}

// A restored window gets the current mode again; the events that this
// adds are left for the next frame.
TEST_F(InputWindow, RestoredWindowReappliesTheMode) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const Region saved_region0 = regions[0];
    gr_core_init();
    libvideo_module_initialize();
    ASSERT_EQ(gr_set_mode(64, 48), 0);
    SDL_Window *first = window;
    dump_new_events();
    wm_events();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    g(WINDOW_STATUS) = 0;
    regions[0] = Region{0, 0, 9, 9};   // a mode applied again resets region 0
    push_window(SDL_WINDOWEVENT_RESTORED);
    wm_events();
    EXPECT_EQ(g(WINDOW_STATUS), 1);
    EXPECT_EQ(window, first);
    EXPECT_EQ(scr_width, 64);
    EXPECT_EQ(scr_height, 48);
    EXPECT_EQ(scr_initialized, 1);
    EXPECT_EQ(regions[0].x2, 63);
    EXPECT_EQ(regions[0].y2, 47);

    libvideo_module_finalize();
    bitmap_destroy(background);
    background = nullptr;
    scr_width = 320;
    scr_height = 240;
    regions[0] = saved_region0;
}

// Closing the window: a program with the window-events module sees the
// request; without it (its hook does not run) the run ends with status 0,
// unless the program is already ending with its own status.
TEST_F(InputWindow, QuitNobodyTakesEndsTheRun) {
    struct Case { bool with_wm; int ending_with; int must_exit, exit_value; } cases[] = {
        {true, -1, 0, 0}, {false, -1, 1, 0}, {false, 7, 1, 7},
    };
    for (const Case &c : cases) {
        must_exit = c.ending_with >= 0;
        exit_value = c.ending_with >= 0 ? c.ending_with : 0;
        push_type(SDL_QUIT);
        dump_new_events();
        if (c.with_wm) wm_events();
        quit_unclaimed();
        EXPECT_EQ(must_exit, c.must_exit) << c.with_wm;
        EXPECT_EQ(exit_value, c.exit_value) << c.with_wm;
        EXPECT_EQ(queued(SDL_QUIT, SDL_QUIT), 0);
    }
    must_exit = 0;
    exit_value = 0;
}

}  // namespace
