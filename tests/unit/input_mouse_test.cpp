// The mouse: the per-frame handler turning synthetic SDL mouse events into
// the bound `mouse` structure, and the pointer graph drawn as a render
// object (visibility, change report, plain and rotated drawing, region);
// on SDL's offscreen window also the pointer warp and the touch hook.
#include <gtest/gtest.h>

#include <SDL.h>

#include "modules/libvideo/libvideo.h"
#include "core/vm_mem.h"
#include "graphics/bitmap.h"
#include "graphics/blit.h"
#include "graphics/grbase.h"
#include "graphics/grlib.h"
#include "input/mouse.h"
#include "modules/libmouse/libmouse.h"
#include "input/touch.h"
#include "modules/modules.h"
#include "render/frame.h"
#include "render/render_pass.h"
#include "render/video.h"
#include "render_test_support.h"

// The rows through which the mouse code finds the program's variables; the tests bind them by
// hand.
extern DlVarFixup libmouse_globals_fixup[];

namespace {

// The structure as programs lay it out: 16 int words (the wheel pair
// twice), then the three colour bytes.
struct MouseGlobals {
    int32_t *words = nullptr;

    MouseGlobals() {
        mouse_vars.rows = libmouse_globals_fixup;
        // 16 int words and one more for the three colour bytes. It must come from the VM's memory
        // because the rows store VM addresses, not host pointers.
        words = (int32_t *)vm_calloc(17, 4);
        // Far off the screen until the first motion arrives, as the position tests expect.
        words[MOUSE_X] = words[MOUSE_Y] = 99999;
        words[MOUSE_Z] = -512;
        words[MOUSE_SIZE] = 100;
        uint8_t *b = (uint8_t *)&words[16];
        b[0] = b[1] = b[2] = 255;
        for (int m = 0; m < MOUSE_MEMBERS; m++) {
            DlVarFixup &f = libmouse_globals_fixup[m];
            // Members from MOUSE_MODR on are single bytes packed behind the words, so their
            // address is counted from word 16: the second colour byte lies at offset 1 there, not
            // in a word of its own.
            const bool byte = m >= MOUSE_MODR;
            f.data = (int)vm_addr(byte ? (void *)((uint8_t *)&words[16] + (m - MOUSE_MODR)) : &words[m]);
            f.size = byte ? 1 : 4;
            f.elements = 1;
        }
    }
    ~MouseGlobals() {
        // Unbinds each row before the memory is freed, so that no row keeps an address into a
        // freed block; a size of -1 marks a row as unbound.
        for (int m = 0; m < MOUSE_MEMBERS; m++) {
            DlVarFixup &f = libmouse_globals_fixup[m];
            f.data = 0, f.size = -1, f.elements = -1;
        }
        vm_free(words);
    }
    int32_t &operator[](int m) { return words[m]; }
    uint8_t *mod() { return (uint8_t *)&words[16]; }
};

// Saves and restores the screen description the handler reads.
struct ScreenState {
    // These initialisers run before the constructor body, so they save the old values before the
    // body overwrites them.
    int initialized = scr_initialized, w = scr_width, h = scr_height;
    ScreenState(int width, int height) { scr_initialized = 1, scr_width = width, scr_height = height; }
    ~ScreenState() { scr_initialized = initialized, scr_width = w, scr_height = h; }
};

// SDL copies the event, so a local one is enough; the cast is needed because the function takes a
// non-const pointer. A result of 1 means queued, while 0 means that a filter dropped it.
void push(const SDL_Event &e) { ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event *>(&e)), 1) << SDL_GetError(); }
void motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x, e.motion.y = y;
    push(e);
}
void button(int b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = (Uint8)b;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    push(e);
}
void wheel(int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    push(e);
}
// Counts without removing anything. The range runs from motion to wheel and so covers the button
// events between them.
int queued_mouse() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEWHEEL); }

class MouseEvents : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Events left over from starting SDL or from another test would otherwise be counted here.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // The handler keeps state between frames, such as held buttons, which must not reach the
        // next test.
        mouse_reset();
    }
    void TearDown() override {
        mouse_reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    // As members, both are set up before SetUp and undone after TearDown, so the structure is
    // still bound when mouse_reset runs.
    MouseGlobals mouse;
    ScreenState screen_state{320, 240};
};

TEST_F(MouseEvents, PositionStartsOffScreenAndIsClampedToTheScreenInclusive) {
    // Without a motion the start value stays at 99999: only positions taken from events are
    // limited to the screen.
    mouse_handler();
    EXPECT_EQ(mouse[MOUSE_X], 99999);
    EXPECT_EQ(mouse[MOUSE_Y], 99999);
    struct Case { int x, y, want_x, want_y; };
    // The limit is the width and height themselves, so 500 becomes 320, not 319, and -5 becomes 0.
    for (Case c : {Case{500, 300, 320, 240}, Case{-5, 10, 0, 10}, Case{100, -1, 100, 0},
                   Case{320, 240, 320, 240}, Case{12, 34, 12, 34}}) {
        motion(c.x, c.y);
        mouse_handler();
        EXPECT_EQ(mouse[MOUSE_X], c.want_x) << c.x;
        EXPECT_EQ(mouse[MOUSE_Y], c.want_y) << c.y;
    }
    // Several motions in one frame: the last one counts.
    motion(1, 2), motion(3, 4);
    mouse_handler();
    EXPECT_EQ(mouse[MOUSE_X], 3);
    EXPECT_EQ(mouse[MOUSE_Y], 4);
    EXPECT_EQ(queued_mouse(), 0);
}

TEST_F(MouseEvents, ButtonsOneToThreeFollowDownAndUp) {
    // Button 4 has no member and is ignored, while button 2 goes down and up within the frame and
    // ends as 0.
    button(1, true), button(3, true), button(4, true), button(2, true), button(2, false);
    mouse_handler();
    EXPECT_EQ(mouse[MOUSE_LEFT], 1);
    EXPECT_EQ(mouse[MOUSE_MIDDLE], 0);
    EXPECT_EQ(mouse[MOUSE_RIGHT], 1);
    mouse_handler();   // held buttons stay down without new events
    EXPECT_EQ(mouse[MOUSE_LEFT], 1);
    button(1, false);
    mouse_handler();
    EXPECT_EQ(mouse[MOUSE_LEFT], 0);
    EXPECT_EQ(mouse[MOUSE_RIGHT], 1);
}

TEST_F(MouseEvents, WheelCountsStepsOfOneFrame) {
    // Each event counts as one step whatever its size: -3 adds 1 to the down count, and 0 adds to
    // neither. The next frame starts from zero again.
    wheel(1), wheel(1), wheel(-3), wheel(0);
    mouse_handler();
    EXPECT_EQ(mouse[MOUSE_WHEELUP], 2);
    EXPECT_EQ(mouse[MOUSE_WHEELDOWN], 1);
    mouse_handler();
    EXPECT_EQ(mouse[MOUSE_WHEELUP], 0);
    EXPECT_EQ(mouse[MOUSE_WHEELDOWN], 0);
}

TEST_F(MouseEvents, WithoutAScreenNothingIsTaken) {
    scr_initialized = 0;
    motion(5, 6), wheel(1);
    mouse_handler();
    EXPECT_EQ(mouse[MOUSE_X], 99999);
    // Both events stay queued, so nothing is lost while there is no screen.
    EXPECT_EQ(queued_mouse(), 2);
}

TEST_F(MouseEvents, UnboundStructureIsHandledWithoutTouchingProgramMemory) {
    // With its rows unbound the handler works on scratch values of its own, which mouse_get reads;
    // the colour bytes start at 255 there.
    for (int m = 0; m < MOUSE_MEMBERS; m++) libmouse_globals_fixup[m].size = -1;
    motion(7, 8), wheel(1);
    mouse_handler();
    EXPECT_EQ(mouse_get(MOUSE_X), 7);
    EXPECT_EQ(mouse_get(MOUSE_WHEELUP), 1);
    EXPECT_EQ(mouse_get(MOUSE_MODR), 255);
    EXPECT_EQ(mouse[MOUSE_X], 99999);   // the program's word is not the scratch
}

constexpr uint32_t RED = 0xffff0000;

class MousePointer : public RenderFixture {
protected:
    void SetUp() override {
        // The base fixture goes first, before the module registers its render object, and its
        // TearDown goes last.
        RenderFixture::SetUp();
        mouse_reset();
        libmouse_module_initialize();
        ASSERT_NE(mouse_render_object(), nullptr);
    }
    void TearDown() override {
        mouse_reset();
        RenderFixture::TearDown();
    }
    // Calls the object's info function directly: the result tells whether the pointer changed, and
    // ready whether there is something to draw.
    int info(int *ready) {
        RenderObject *o = mouse_render_object();
        return mouse_info(o->user_data, &o->bbox, o, ready);
    }
    // Creates a red graph and points the mouse structure at it; x and y place its centre.
    Graph *show(int w, int h, int x, int y) {
        Graph *g = solid(w, h, RED);
        mouse[MOUSE_GRAPH] = g->code;
        mouse[MOUSE_X] = x, mouse[MOUSE_Y] = y;
        return g;
    }
    MouseGlobals mouse;
};

TEST_F(MousePointer, ObjectFollowsMouseZAndHidesWithoutAGraph) {
    RenderObject *o = mouse_render_object();
    EXPECT_EQ(o->z, -512);
    // Starts at 1 so that the 0 below proves that the call wrote it.
    int ready = 1;
    mouse[MOUSE_Z] = -600;
    EXPECT_EQ(info(&ready), 0);
    EXPECT_EQ(ready, 0);
    // The depth is taken over even though there is no graph to draw.
    EXPECT_EQ(o->z, -600);
    mouse[MOUSE_GRAPH] = 4321;   // no such graph
    EXPECT_EQ(info(&ready), 0);
    EXPECT_EQ(ready, 0);
    libmouse_module_initialize();   // a second call keeps the one object
    EXPECT_EQ(mouse_render_object(), o);
}

TEST_F(MousePointer, ChangeReportComparesTheDrawnValues) {
    Graph *g = show(4, 4, 10, 20);
    int ready = 0;
    EXPECT_EQ(info(&ready), 1);
    EXPECT_EQ(ready, 1);
    const Region box = mouse_render_object()->bbox;
    Region want{};
    // The expected box comes from the general graph function at angle 0 and size 100, so the
    // pointer must be placed like any other graph.
    gr_get_bbox(&want, nullptr, 10, 20, 0, 0, 100, 100, g);
    EXPECT_EQ(box.x, want.x);
    EXPECT_EQ(box.y, want.y);
    EXPECT_EQ(box.x2, want.x2);
    EXPECT_EQ(box.y2, want.y2);
    // A graph 4 wide centred on 10 begins at 10 - 4 / 2 = 8.
    EXPECT_EQ(box.x, 8);
    // The info call does not clear this mark. It is cleared by hand so that the next call compares
    // only the mouse values.
    g->modified = GRAPH_UNCHANGED;
    EXPECT_EQ(info(&ready), 0);
    EXPECT_EQ(ready, 1);
    for (MouseMember m : {MOUSE_X, MOUSE_Y, MOUSE_FILE, MOUSE_ANGLE, MOUSE_SIZE, MOUSE_FLAGS, MOUSE_REGION}) {
        const int saved = mouse[m];
        mouse[m] += 1;
        EXPECT_EQ(info(&ready), 1) << m;
        mouse[m] = saved;
        // Takes in the change back to the saved value; without it the next round would report that
        // change instead of its own.
        info(&ready);
    }
    g->modified = GRAPH_CHANGED;
    EXPECT_EQ(info(&ready), 1);
}

TEST_F(MousePointer, DrawsPlainOrScaledInsideItsRegion) {
    Graph *g = show(4, 4, 10, 20);
    gr_render_pass();
    // The 4 x 4 graph around (10, 20) covers columns 8 to 11 and rows 18 to 21, so column 12 is
    // the first one outside.
    EXPECT_EQ(screen_at(8, 18), RED);
    EXPECT_EQ(screen_at(11, 21), RED);
    EXPECT_EQ(screen_at(12, 21) & 0xffffff, 0u);
    // Drawing, unlike the info call, clears the graph's change mark.
    EXPECT_EQ(g->modified, GRAPH_UNCHANGED);

    mouse[MOUSE_X] = 30, mouse[MOUSE_Y] = 24, mouse[MOUSE_SIZE] = 200;
    gr_render_pass();
    // A size of 200 percent doubles the 4 pixels to 8 in both directions.
    EXPECT_EQ(lit_columns(24), 8);
    EXPECT_EQ(lit_rows(30), 8);

    // Modulation reaches the screen; region 1 clips; numbers outside 0..31 mean region 0.
    mouse[MOUSE_SIZE] = 100;
    mouse.mod()[0] = 255, mouse.mod()[1] = 0, mouse.mod()[2] = 0;
    // The region ends before column 30 and the pointer covers 28 to 31, so two columns remain.
    region_define(1, 0, 0, 30, 48);
    mouse[MOUSE_REGION] = 1;
    gr_render_pass();
    EXPECT_EQ(lit_columns(24), 2);
    // Region 0 does not cut the pointer here, so all four columns return.
    mouse[MOUSE_REGION] = 99;
    gr_render_pass();
    EXPECT_EQ(lit_columns(24), 4);
    region_define(1, 0, 0, 0, 0);

    mouse[MOUSE_GRAPH] = 0;
    gr_render_pass();
    EXPECT_EQ(lit_columns(24), 0);
}

// The system pointer on SDL's offscreen video driver (a 64 x 48 window).
class MouseWarp : public ::testing::Test {
protected:
    uint8_t *video_globals = nullptr;
    Region saved_region0{};

    void SetUp() override {
        // Setting a mode resets region 0, so the old one is kept for TearDown.
        saved_region0 = regions[0];
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // A value from the environment could change the window size on which the coordinates below
        // rely.
        unsetenv("SCALE_RESOLUTION");
        gr_core_init();
        // Five rows of four bytes each; the last one is bound as a single byte.
        video_globals = (uint8_t *)vm_calloc(5, 4);
        ::video_globals.rows = libvideo_globals_fixup;
        for (int i = 0; i < 5; i++) {
            libvideo_globals_fixup[i].data = (int)vm_addr(video_globals + 4 * i);
            libvideo_globals_fixup[i].size = i == 4 ? 1 : 4;
            libvideo_globals_fixup[i].elements = 1;
        }
        ((int32_t *)video_globals)[2] = -1;   // scale_resolution: none
        // The globals must be bound before this point, so that the module and the mode set below
        // read them.
        libvideo_module_initialize();
        gr_frame_reset();
        ASSERT_EQ(gr_set_mode(64, 48), 0);
        mouse_reset();
        // Creating the window queues events of its own, which are dropped so that the tests see
        // only theirs.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        mouse_reset();
        libvideo_module_finalize();
        bitmap_destroy(background);
        background = nullptr;
        scr_width = 320, scr_height = 240;
        regions[0] = saved_region0;
        // Keeps each row's name and resets the rest to unbound before the memory behind it is
        // freed.
        for (int i = 0; i < 5; i++) libvideo_globals_fixup[i] = {libvideo_globals_fixup[i].var, 0, -1, -1};
        vm_free(video_globals);
        gr_frame_reset();
    }
    // Asks SDL for its own pointer position, which can differ from the one in the mouse structure.
    static void pointer(int *x, int *y) { SDL_GetMouseState(x, y); }
    MouseGlobals mouse;
};

TEST_F(MouseWarp, PointerMovesOnlyWhenTheScriptMovedTheMouse) {
    motion(5, 6);
    mouse_handler();   // first frame: nothing to compare with, no warp
    // Writes the words as a script would. The next call finds them different from what it stored
    // last and moves the pointer there.
    mouse[MOUSE_X] = 10, mouse[MOUSE_Y] = 20;
    mouse_handler();
    int x = -1, y = -1;
    pointer(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(mouse[MOUSE_X], 10);   // the warp's own motion reports the same place
    EXPECT_EQ(mouse[MOUSE_Y], 20);

    motion(30, 40);   // a queued motion, not a script change: no warp
    mouse_handler();
    pointer(&x, &y);
    // A pushed event does not move SDL's own pointer, so it stays at 10 while the structure
    // already says 30. This shows that no warp took place.
    EXPECT_EQ(x, 10);
    EXPECT_EQ(mouse[MOUSE_X], 30);
    EXPECT_EQ(mouse[MOUSE_Y], 40);
    mouse[MOUSE_Y] = 7;   // one coordinate is enough
    mouse_handler();
    pointer(&x, &y);
    // The warp uses both words, so the unchanged x of 30 reaches the pointer together with the new
    // y.
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 7);
}

// The touch hook maps through the window it finds (here 64 x 48 showing a
// 64 x 48 screen: no letterbox).
using TouchOnWindow = MouseWarp;

TEST_F(TouchOnWindow, HookMapsFingersThroughTheWindowSize) {
    // Clears the touch state so that the finger gets entry 0; the call at the end does the same
    // for later tests.
    touch_reset();
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1, e.tfinger.fingerId = 3;
    // SDL gives finger positions as fractions of the window: 0.5 * 64 = 32 and 0.25 * 48 = 12. A
    // pressure of 1.0 becomes 255.
    e.tfinger.x = 0.5f, e.tfinger.y = 0.25f, e.tfinger.pressure = 1.0f;
    push(e);
    parse_input_events();
    EXPECT_EQ(pointers[0].active, 1);
    EXPECT_EQ(pointers[0].x, 32);
    EXPECT_EQ(pointers[0].y, 12);
    EXPECT_EQ(pointers[0].pressure, 255);
    EXPECT_EQ(numpointers, 0);   // SDL knows no such touch device
    touch_reset();
}

}  // namespace
