// libkey and KEY: the key map, the key-state test, the per-frame key
// handler (one key per frame, held keys, characters, modifiers), hot keys
// and the module entries.
#include <vector>

#include "input_test_support.h"
#include "modules/libkey/libkey.h"
#include "modules/mod_key/mod_key.h"

namespace {

// Lists the scancodes of one key code in chain order. The first entry lives in key_table itself,
// so the result has at least one element, and a code without scancodes gives {0}. The code must be
// a valid index.
std::vector<int> chain(int code) {
    std::vector<int> out;
    for (const KeyEquiv *e = &key_table[code]; e; e = e->next) out.push_back(e->sdlk_equiv);
    return out;
}

// Calls the script function directly with a one-element parameter array and no instance.
int key(int code) {
    int params[1] = {code};
    return modkey_key(nullptr, params);
}

using InputKeyMap = InputFixture;

TEST_F(InputKeyMap, SharedScancodesReportTheLastPairAndChainUnderEveryCode) {
    // A scancode can belong to several codes but reports only one. The right Alt key is in the
    // chains of 56 and of 93, and the map answers 93. Print Screen has no code and gives 0.
    struct Case { SDL_Scancode sc; int code; } cases[] = {
        {SDL_SCANCODE_GRAVE, 93}, {SDL_SCANCODE_KP_PLUS, 90}, {SDL_SCANCODE_LCTRL, 96},
        {SDL_SCANCODE_RCTRL, 94}, {SDL_SCANCODE_LALT, 95},    {SDL_SCANCODE_RALT, 93},
        {SDL_SCANCODE_MODE, 56},  {SDL_SCANCODE_LGUI, 98},    {SDL_SCANCODE_RGUI, 99},
        {SDL_SCANCODE_A, 30},     {SDL_SCANCODE_KP_7, 8},     {SDL_SCANCODE_SLASH, 12},
        {SDL_SCANCODE_MINUS, 40}, {SDL_SCANCODE_F11, 87},     {SDL_SCANCODE_AC_BACK, 102},
        {SDL_SCANCODE_PRINTSCREEN, 0}, {SDL_SCANCODE_KP_5, 6},
    };
    for (const Case &c : cases) EXPECT_EQ(scancode_to_key[c.sc], c.code) << SDL_GetScancodeName(c.sc);

    // The order matters as well as the content: a chain keeps its scancodes in the order in which
    // they were added.
    EXPECT_EQ(chain(56), (std::vector<int>{SDL_SCANCODE_LALT, SDL_SCANCODE_RALT, SDL_SCANCODE_MODE,
                                           SDL_SCANCODE_RGUI, SDL_SCANCODE_LGUI}));
    EXPECT_EQ(chain(93), (std::vector<int>{SDL_SCANCODE_RALT, SDL_SCANCODE_MODE, SDL_SCANCODE_GRAVE}));
    EXPECT_EQ(chain(2), (std::vector<int>{SDL_SCANCODE_1, SDL_SCANCODE_KP_1}));
    EXPECT_EQ(chain(76), (std::vector<int>{0}));   // _C_CENTER has no scancode
    EXPECT_EQ(chain(92), (std::vector<int>{0}));   // _ASTERISK neither

    key_map_build();   // a rebuild starts from empty chains
    // Two entries, not four: the second build did not append to the chains of the first.
    EXPECT_EQ(chain(29), (std::vector<int>{SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL}));
}

TEST_F(InputKeyMap, KeyAnswersForEveryCodeOfAHeldScancode) {
    // A held key must answer for each code whose chain contains it, not only for the one in
    // scancode_to_key: left Control counts as 29 and as 96.
    keys[SDL_SCANCODE_LCTRL] = 1;
    EXPECT_EQ(key(29), 1);    // _CONTROL
    EXPECT_EQ(key(96), 1);    // _L_CONTROL
    EXPECT_EQ(key(94), 0);    // _R_CONTROL
    keys[SDL_SCANCODE_LCTRL] = 0;
    keys[SDL_SCANCODE_RCTRL] = 1;
    EXPECT_EQ(key(29), 1);
    EXPECT_EQ(key(96), 0);
    EXPECT_EQ(key(94), 1);

    keys[SDL_SCANCODE_KP_7] = 1;
    EXPECT_EQ(key(8), 1);     // _7
    // Codes 76 and 92 hold scancode 0, so this entry is cleared to keep it from answering for
    // them.
    keys[0] = 0;
    // Besides codes without a key, the list has values far outside the table, negative and very
    // large, which must give 0.
    for (int code : {0, 76, 92, 126, 127, 200, -1, 0x7fffffff}) EXPECT_EQ(key(code), 0) << code;

    // Without a keyboard state the answer is 0, although the keypad 7 is still marked as held.
    keystate = nullptr;
    EXPECT_EQ(key(8), 0);
}

using InputKeys = InputFixture;

TEST_F(InputKeys, KeysOfOneFrameArriveOnePerFrameInOrder) {
    tap(SDL_SCANCODE_A, SDLK_a);
    tap(SDL_SCANCODE_B, SDLK_b);
    tap(SDL_SCANCODE_C, SDLK_c);
    // The two empty rows at the end show that a press is reported once and not repeated after its
    // key is up.
    struct { int scan, ascii; } want[] = {{30, 'a'}, {48, 'b'}, {46, 'c'}, {0, 0}, {0, 0}};
    for (auto w : want) {
        frame();
        EXPECT_EQ(g(SCAN_CODE), w.scan);
        EXPECT_EQ(g(ASCII), w.ascii);
    }
    // All the events leave SDL's queue even though the presses are handed out over several frames;
    // the waiting ones are kept by the key handler.
    EXPECT_EQ(queued(SDL_KEYDOWN, SDL_KEYUP), 0);
}

TEST_F(InputKeys, HeldKeyStaysUntilReleasedOrReplaced) {
    push_key(SDL_SCANCODE_KP_7, SDLK_KP_7);
    // The event alone is only the press. This entry makes the key count as held, and the later
    // frames, which have no event, depend on it.
    keys[SDL_SCANCODE_KP_7] = 1;
    for (int i = 0; i < 3; i++) {
        frame();
        EXPECT_EQ(g(SCAN_CODE), 8) << i;
    }
    keys[SDL_SCANCODE_KP_7] = 0;
    frame();
    EXPECT_EQ(g(SCAN_CODE), 0);

    // A program-written scan_code outside the key codes is simply released.
    g(SCAN_CODE) = 5000;
    frame();
    EXPECT_EQ(g(SCAN_CODE), 0);

    // Another key pressed while one is held takes over.
    push_key(SDL_SCANCODE_W, SDLK_w);
    keys[SDL_SCANCODE_W] = 1;
    frame();
    // W is still marked as held, so the change to E (18) comes from the new press alone.
    push_key(SDL_SCANCODE_E, SDLK_e);
    frame();
    EXPECT_EQ(g(SCAN_CODE), 18);
    EXPECT_EQ(g(ASCII), 'e');
}

TEST_F(InputKeys, CharactersCodesAndModifiersOfOnePress) {
    struct Case {
        SDL_Scancode sc;
        SDL_Keycode sym;
        Uint16 mod;
        bool caps_down;
        int scan, ascii, shift;
    } cases[] = {
        {SDL_SCANCODE_Q, SDLK_q, KMOD_LSHIFT, false, 16, 81, 2 | 1024},
        {SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, false, 2, 49, 2 | 1024},
        {SDL_SCANCODE_Q, SDLK_q, KMOD_NONE, true, 16, 81, 0},          // CAPSLOCK held down
        {SDL_SCANCODE_Q, SDLK_q, KMOD_CAPS, false, 16, 113, 512},      // caps on but not held
        {SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, false, 59, 58, 0},       // low byte of the symbol
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, false, 96, 133, 4 | 32},
        {SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT | KMOD_NUM, false, 93, 145, 8 | 64 | 256},
        {SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, KMOD_NONE, false, 102, 14, 0},
        {SDL_SCANCODE_A, 0, KMOD_RSHIFT, false, 30, 0, 1 | 1024},       // no symbol, no character
        {(SDL_Scancode)600, SDLK_a, KMOD_NONE, false, 0, 'a', 0},        // beyond the map
        {SDL_SCANCODE_SEMICOLON, 0xE9, KMOD_NONE, false, 39, 130, 0},    // e acute in code page 850
    };
    for (const Case &c : cases) {
        // The key's held state and the KMOD_CAPS modifier are set separately: the first one makes
        // the letter upper case, the second one only sets bit 512 in the shift status.
        keys[SDL_SCANCODE_CAPSLOCK] = c.caps_down;
        push_key(c.sc, c.sym, c.mod);
        frame();
        EXPECT_EQ(g(SCAN_CODE), c.scan) << c.sc << " " << c.sym;
        EXPECT_EQ(g(ASCII), c.ascii) << c.sc << " " << c.sym;
        EXPECT_EQ(g(SHIFT_STATUS), c.shift) << c.sc << " " << c.sym;
    }
}

TEST_F(InputKeys, ShiftStatusFollowsTheModifierStateWithoutKeys) {
    SDL_SetModState((SDL_Keymod)(KMOD_RCTRL | KMOD_LALT | KMOD_CAPS));
    frame();
    // Right Control gives 4 | 16, left Alt 8 | 128 and caps 512. The values 4 and 8 stand for
    // either side.
    EXPECT_EQ(g(SHIFT_STATUS), 4 | 16 | 8 | 128 | 512);
    // The last press of the frame gives the modifiers, queued or not.
    tap(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
    tap(SDL_SCANCODE_B, SDLK_b, KMOD_NONE);
    frame();
    EXPECT_EQ(g(SCAN_CODE), 30);
    // A is the key reported, but the modifiers come from B, the last press of the frame, which has
    // none.
    EXPECT_EQ(g(SHIFT_STATUS), 0);
    frame();
    EXPECT_EQ(g(SCAN_CODE), 48);
    // B now comes from the waiting presses and no new event arrives, so the status follows SDL's
    // modifier state again.
    EXPECT_EQ(g(SHIFT_STATUS), 4 | 16 | 8 | 128 | 512);
}

TEST_F(InputKeys, AFullQueueDropsTheNewestPresses) {
    const SDL_Scancode letters[] = {SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C};
    for (int i = 0; i < 100; i++) tap(letters[i % 3], SDLK_a + i % 3);
    std::vector<int> seen;
    // One key comes out per frame, so 100 frames are more than enough to empty the queue; frames
    // without a key are skipped.
    for (int i = 0; i < 100; i++) {
        frame();
        if (g(SCAN_CODE)) seen.push_back(g(SCAN_CODE));
    }
    ASSERT_EQ(seen.size(), (size_t)KEY_QUEUE_SIZE);   // the first press and 63 queued
    // The unbroken a, b, c order shows that the oldest 64 presses survived and the last 36 were
    // dropped.
    for (size_t i = 0; i < seen.size(); i++) EXPECT_EQ(seen[i], scancode_to_key[letters[i % 3]]) << i;
}

TEST_F(InputKeys, HandlerRunsWithUnboundGlobals) {
    // With the three globals unbound the handler must still take the events, but may not write to
    // the words they used to point at.
    for (int i = 0; i < 3; i++) unbind(libkey_globals_fixup[i]);
    tap(SDL_SCANCODE_A, SDLK_a);
    tap(SDL_SCANCODE_B, SDLK_b);
    frame();
    frame();
    EXPECT_EQ(g(SCAN_CODE), 0);
    EXPECT_EQ(queued(SDL_KEYDOWN, SDL_KEYUP), 0);
}

// Hot-key callbacks record the key symbols they saw.
std::vector<int> hot_calls;
// The comma records the call and then returns 1, which consumes the press. The callbacks mark
// their entries differently, as sym, -sym and 1000 + sym, so that hot_calls shows who ran and in
// which order.
int hot_consume(SDL_Keysym k) { return hot_calls.push_back(k.sym), 1; }
int hot_pass(SDL_Keysym k) { return hot_calls.push_back(-k.sym), 0; }
// Adds a hot key from inside the walk over the list, which may move the list while it is being
// read.
int hot_add_more(SDL_Keysym k) {
    hot_calls.push_back(1000 + k.sym);
    hotkey_add(0, 0, hot_consume);
    return 0;
}

using InputHotkeys = InputFixture;

TEST_F(InputHotkeys, AConsumingHotKeyHidesThePress) {
    hot_calls.clear();
    hotkey_add(KMOD_LALT, SDLK_x, hot_consume);
    hotkey_add(0, SDLK_y, hot_pass);

    // The extra KMOD_NUM does not matter: further modifiers may be active besides the one asked
    // for.
    push_key(SDL_SCANCODE_X, SDLK_x, KMOD_LALT | KMOD_NUM);
    frame();
    EXPECT_EQ(g(SCAN_CODE), 0);
    EXPECT_EQ(g(ASCII), 0);

    push_key(SDL_SCANCODE_X, SDLK_x, KMOD_RALT);   // modifier mask not met
    frame();
    EXPECT_EQ(g(SCAN_CODE), 45);

    push_key(SDL_SCANCODE_Y, SDLK_y);               // called, but does not consume
    frame();
    EXPECT_EQ(g(SCAN_CODE), 21);
    // The press with right Alt is missing here, so the callback was not even called for it.
    EXPECT_EQ(hot_calls, (std::vector<int>{SDLK_x, -SDLK_y}));
}

TEST_F(InputHotkeys, TheLastCallbackDecidesAndAddedHotKeysRunAtOnce) {
    hot_calls.clear();
    hotkey_add(0, 0, hot_consume);     // any key
    hotkey_add(0, 0, hot_pass);
    push_key(SDL_SCANCODE_Z, SDLK_z);
    frame();
    EXPECT_EQ(g(SCAN_CODE), 44);       // the last call returned 0

    hotkey_add(0, 0, hot_add_more);    // appends a consuming hot key while walking
    // These do not match Z; they raise the count from 3 to 7 so that the list has to grow.
    for (int i = 0; i < 4; i++) hotkey_add(0, SDLK_F12, hot_pass);   // past the first growth
    EXPECT_GE(hotkey_allocated, hotkey_count);
    hot_calls.clear();
    push_key(SDL_SCANCODE_Z, SDLK_z);
    frame();
    EXPECT_EQ(g(SCAN_CODE), 0);        // the hot key added during the walk consumed it
    // The walk picks up the entry that was added behind the F12 ones, so it must look at the
    // current count and list after each callback. Its 1 comes last and decides.
    EXPECT_EQ(hot_calls, (std::vector<int>{SDLK_z, -SDLK_z, 1000 + SDLK_z, SDLK_z}));
    // Two first entries, the adding one, four for F12 and the one added during the walk.
    EXPECT_EQ(hotkey_count, 8);
}

TEST(InputKeyModule, InitialiseBuildsTheMapAndTakesSdlKeyboardState) {
    // The final 0 keeps a driver that is already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const Uint8 *saved = keystate;
    // Remembered because finalising may stop the video subsystem only if the module started it.
    const bool video_was_running = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    keystate = nullptr;
    libkey_module_initialize();
    EXPECT_NE(keystate, nullptr);
    EXPECT_EQ(keystate, SDL_GetKeyboardState(nullptr));
    EXPECT_EQ(scancode_to_key[SDL_SCANCODE_ESCAPE], 1);
    EXPECT_EQ(chain(56).size(), 5u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    libkey_module_finalize();
    // Finalising cuts the chain back to the entry in the table itself, so one element is left of
    // five.
    EXPECT_EQ(chain(56).size(), 1u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO) != 0, video_was_running);   // stopped only if started here
    keystate = saved;
}

}  // namespace
