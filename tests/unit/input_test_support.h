// Shared set-up of the input tests: SDL's event queue without a window,
// libkey's and libwm's globals bound to program words, a keyboard state
// array the test controls, and helpers that push synthetic events and run
// the input hooks of one frame.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "core/c_type.h"
#include "core/vm_mem.h"
#include "input/event_pump.h"
#include "input/keyboard.h"
#include "input/window_events.h"

extern DlVarFixup libkey_globals_fixup[];
extern DlVarFixup libwm_globals_fixup[];

class InputFixture : public ::testing::Test {
protected:
    // libkey rows, then libwm rows.
    enum { SHIFT_STATUS, ASCII, SCAN_CODE, EXIT_STATUS, WINDOW_STATUS, FOCUS_STATUS, MOUSE_STATUS, WORDS };

    int32_t *words = nullptr;
    Uint8 keys[SDL_NUM_SCANCODES] = {};
    const Uint8 *saved_keystate = nullptr;

    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_SetModState(KMOD_NONE);
        init_c_type();
        key_map_build();
        key_reset();
        saved_keystate = keystate;
        keystate = keys;
        words = (int32_t *)vm_calloc(WORDS, 4);
        ASSERT_NE(words, nullptr);
        words[WINDOW_STATUS] = words[FOCUS_STATUS] = words[MOUSE_STATUS] = 1;
        key_vars.rows = libkey_globals_fixup;
        wm_vars.rows = libwm_globals_fixup;
        for (int i = 0; i < 3; i++) bind(libkey_globals_fixup[i], SHIFT_STATUS + i);
        for (int i = 0; i < 4; i++) bind(libwm_globals_fixup[i], EXIT_STATUS + i);
    }
    void TearDown() override {
        for (int i = 0; i < 3; i++) unbind(libkey_globals_fixup[i]);
        for (int i = 0; i < 4; i++) unbind(libwm_globals_fixup[i]);
        vm_free(words);
        keystate = saved_keystate;
        key_reset();
        key_map_free();
        SDL_SetModState(KMOD_NONE);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    void bind(DlVarFixup &f, int word) {
        f.data = (int)vm_addr(&words[word]);
        f.size = 4;
        f.elements = 1;
    }
    static void unbind(DlVarFixup &f) { f.data = 0, f.size = -1, f.elements = -1; }

    static void push(const SDL_Event &e) { ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event *>(&e)), 1) << SDL_GetError(); }
    static void push_type(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        push(e);
    }
    static void push_key(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool down = true) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        push(e);
    }
    // A press and its release in the same frame.
    static void tap(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        push_key(sc, sym, mod, true);
        push_key(sc, sym, mod, false);
    }
    static void push_window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        push(e);
    }
    // The input hooks of one frame, in their priority order.
    static void frame() {
        dump_new_events();
        key_handler();
        wm_events();
    }
    static int queued(Uint32 first = SDL_FIRSTEVENT, Uint32 last = SDL_LASTEVENT) {
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, first, last);
    }
    int32_t &g(int word) { return words[word]; }
};
