// Touch: the letterbox mapping from window to screen coordinates, finger
// events from synthetic SDL events into the records, record reuse and the
// ten-finger limit, and MULTI_INFO / MULTI_NUMPOINTERS.
#include <gtest/gtest.h>

#include <SDL.h>

#include "core/c_type.h"
#include "core/string_pool.h"
#include "input/touch.h"
#include "modules/mod_multi/mod_multi.h"
#include "render/video.h"

namespace {

// Feeds synthetic finger events through SDL's queue and checks the pointer records they produce,
// with no window open. Each test starts from reset records and the letterbox of a 320x240 screen
// in a 1280x720 window, which turns window fractions into screen coordinates. The records and the
// queue are global, so both are cleared before and after a test. Pushing an event changes no
// record until the queue is drained, after which modmulti_info can read the fields by name.
class Touch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        touch_reset();
        ASSERT_TRUE(touch_letterbox(1280, 720, 320, 240, &box));
    }
    void TearDown() override {
        touch_reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    // x and y are fractions of the window, as SDL reports them, so 1200 / 1280.f means pixel
    // column 1200. A failed push returns only from this helper; the calling test goes on.
    static void finger(Uint32 type, SDL_FingerID id, float x, float y, float pressure = 1.0f) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x, e.tfinger.y = y, e.tfinger.pressure = pressure;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static int info(int index, const char *name) {
        int params[2] = {index, string_new(name)};
        // modmulti_info releases one reference to the name, so one is taken for it first.
        string_use(params[1]);
        return modmulti_info(nullptr, params);
    }
    TouchLetterbox box{};
};

TEST_F(Touch, LetterboxCentresTheScreenOnTheShorterSide) {
    EXPECT_DOUBLE_EQ(box.scale, 3.0);
    EXPECT_EQ(box.offset_x, 160);
    EXPECT_EQ(box.offset_y, 0);
    EXPECT_EQ(box.max_x, 320);
    EXPECT_EQ(box.max_y, 240);
    struct Case { float fx, fy; int x, y; };
    // The bars are 160 pixels wide: column 163 gives (163 - 160) / 3 = 1, while 100 falls in the
    // left bar and clamps to 0. Column 1200 would give 346 and clamps to max_x, which is 320 and
    // not 319.
    for (Case c : {Case{100 / 1280.f, 0.5f, 0, 120}, Case{1200 / 1280.f, 0.f, 320, 0},
                   Case{640 / 1280.f, 1.f, 160, 240}, Case{163 / 1280.f, 0.25f, 1, 60}}) {
        int32_t x = -1, y = -1;
        touch_map(box, c.fx, c.fy, &x, &y);
        EXPECT_EQ(x, c.x) << c.fx;
        EXPECT_EQ(y, c.y) << c.fy;
    }
    TouchLetterbox tall{};
    ASSERT_TRUE(touch_letterbox(480, 800, 320, 240, &tall));   // portrait: bars above and below
    // The width limits the scale here: 480 / 320 = 1.5 against 800 / 240 = 3.33. The picture is
    // 360 pixels high, leaving (800 - 360) / 2 = 220 above it.
    EXPECT_DOUBLE_EQ(tall.scale, 1.5);
    EXPECT_EQ(tall.offset_x, 0);
    EXPECT_EQ(tall.offset_y, 220);
    int32_t x, y;
    touch_map(tall, 0.5f, 0.1f, &x, &y);
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(touch_letterbox(0, 720, 320, 240, &tall));
    EXPECT_FALSE(touch_letterbox(1280, 720, 0, 240, &tall));
}

TEST_F(Touch, FingersFillRecordsThatAreReusedWhenLifted) {
    finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 88, 1200 / 1280.f, 0.f);
    touch_take_events(box);
    EXPECT_EQ(pointers[0].active, 1);
    EXPECT_EQ(pointers[0].finger, 77);
    EXPECT_EQ(pointers[0].x, 160);
    EXPECT_EQ(pointers[0].y, 120);
    // Pressure is stored as a whole number: 0.5 * 255 = 127.5 is cut to 127, and 0.2 below becomes
    // 51.
    EXPECT_EQ(pointers[0].pressure, 127);
    EXPECT_EQ(pointers[1].finger, 88);
    EXPECT_EQ(pointers[1].x, 320);

    finger(SDL_FINGERMOTION, 88, 0.5f, 0.25f, 0.2f);
    finger(SDL_FINGERUP, 77, 0.9f, 0.9f);
    touch_take_events(box);
    EXPECT_EQ(pointers[1].y, 60);
    EXPECT_EQ(pointers[1].pressure, 51);
    EXPECT_EQ(pointers[0].active, 0);
    EXPECT_EQ(pointers[0].pressure, 0);
    EXPECT_EQ(pointers[0].x, 160);   // the last position stays
    EXPECT_EQ(get_sdlfinger_index(88), 1);
    EXPECT_EQ(get_sdlfinger_index(99), 0);   // the first free record

    finger(SDL_FINGERDOWN, 99, 0.5f, 0.5f);
    touch_take_events(box);
    EXPECT_EQ(pointers[0].finger, 99);
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FINGERDOWN, SDL_FINGERMOTION), 0);
}

TEST_F(Touch, AnEleventhFingerIsIgnored) {
    // The bound is inclusive, so one finger more than there are records goes down; the last id is
    // 110.
    for (int f = 0; f <= MULTI_MAX_POINTERS; f++) finger(SDL_FINGERDOWN, 100 + f, 0.5f, 0.5f);
    touch_take_events(box);
    for (int i = 0; i < MULTI_MAX_POINTERS; i++) EXPECT_EQ(pointers[i].finger, 100 + i);
    EXPECT_EQ(get_sdlfinger_index(110), -1);
    // With no record of its own, finger 110 must not move or lift another finger's.
    finger(SDL_FINGERMOTION, 110, 0.9f, 0.9f);
    finger(SDL_FINGERUP, 110, 0.9f, 0.9f);
    touch_take_events(box);
    for (int i = 0; i < MULTI_MAX_POINTERS; i++) EXPECT_EQ(pointers[i].active, 1) << i;
}

TEST_F(Touch, WithoutAVideoModeEventsStayQueued) {
    const int saved = scr_initialized;
    // Without a video mode there is no screen to map onto, so the hook must leave the event for a
    // later frame.
    scr_initialized = 0;
    finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    parse_input_events();
    scr_initialized = saved;
    EXPECT_EQ(pointers[0].active, 0);
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FINGERDOWN, SDL_FINGERMOTION), 1);
}

TEST_F(Touch, MultiInfoReadsFieldsByPrefixInAnyCase) {
    string_init();
    init_c_type();
    EXPECT_EQ(info(0, "active"), 0);
    pointers[3] = TouchPointer{1, 11, 22, 200, 9};
    struct Case { int index; const char *name; int want; };
    // The field name must be a prefix of the argument, not the reverse: "Xpos" reads X, but
    // "press" is too short for pressure. Bad names and indexes give -1, which differs from the 0
    // of an idle record.
    for (Case c : {Case{3, "pressure", 200}, Case{3, "X", 11}, Case{3, "y", 22}, Case{3, "Xpos", 11},
                   Case{3, "ACTIVE", 1}, Case{3, "press", -1}, Case{3, "", -1}, Case{10, "X", -1},
                   Case{-1, "X", -1}}) {
        const int id = string_new(c.name);
        string_use(id);
        string_use(id);   // one reference kept by the test to check the release
        int params[2] = {c.index, id};
        EXPECT_EQ(modmulti_info(nullptr, params), c.want) << c.index << " " << c.name;
        EXPECT_EQ(string_refcount(id), 1) << "the name is released once";
        string_discard(id);
    }
    numpointers = 4;
    EXPECT_EQ(modmulti_numpointers(nullptr, nullptr), 4);
}

}  // namespace
