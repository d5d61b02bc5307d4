// libkey: the key-state test, hot keys, the key queue and the per-frame
// key handler.
#include "input/keyboard.h"

#include <cstdlib>

#include "core/c_type.h"
#include "core/fixup.h"

const Uint8 *keystate;

Hotkey *hotkey_list;
int hotkey_count;
int hotkey_allocated;

KeyQueueEntry key_queue[KEY_QUEUE_SIZE];
int key_queue_read, key_queue_write;

FixupRows key_vars;

namespace {

bool started_video = false;


// A bound global word, or a scratch word while unbound, so that the
// handler runs the same either way.
VarInt global(KeyVar row) {
    static int32_t scratch[KEY_VAR_COUNT];
    return fixup_global_ref<int32_t>(key_vars[row], &scratch[row]);
}

struct StatBit {
    int sdl_mod;
    int stat;
};

constexpr StatBit stat_bits[] = {
    {KMOD_RSHIFT, 1}, {KMOD_LSHIFT, 2}, {KMOD_CTRL, 4},   {KMOD_ALT, 8},
    {KMOD_RCTRL, 16}, {KMOD_LCTRL, 32}, {KMOD_RALT, 64},  {KMOD_LALT, 128},
    {KMOD_NUM, 256},  {KMOD_CAPS, 512}, {KMOD_SHIFT, 1024},
};

bool queue_empty() { return key_queue_read == key_queue_write; }

// A full ring (one slot kept free) drops the newest press.
void queue_push(int ascii, int code) {
    int next = (key_queue_write + 1) % KEY_QUEUE_SIZE;
    if (next == key_queue_read) return;
    key_queue[key_queue_write] = KeyQueueEntry{ascii, code};
    key_queue_write = next;
}

// Runs the hot keys matching a key-down event; true when the last callback
// called consumed it. The count is re-read after every callback, since a
// callback may add hot keys (and move the list).
bool run_hotkeys(const SDL_Keysym &k) {
    int r = 0;
    for (int i = 0; i < hotkey_count; i++) {
        Hotkey h = hotkey_list[i];
        if ((k.mod & h.modifier) == h.modifier && (h.key == 0 || h.key == k.sym))
            r = h.callback(k);
    }
    return r != 0;
}

// The held key keeps scan_code and ascii only while a scancode of its
// chain is down.
void release_check() {
    const VarInt scan_code = global(KEY_VAR_SCAN_CODE);
    if (scan_code != 0 && key_is_down(scan_code)) return;
    scan_code = 0;
    global(KEY_VAR_ASCII) = 0;
}

}  // namespace

int key_is_down(int code) {
    if (!keystate || code < 0 || code >= KEY_CODES) return 0;
    for (const KeyEquiv *e = &key_table[code]; e; e = e->next)
        if (keystate[e->sdlk_equiv]) return keystate[e->sdlk_equiv];
    return 0;
}

void hotkey_add(int modifier_mask, int key_symbol, HotkeyCallback callback) {
    if (hotkey_count >= hotkey_allocated) {
        auto *grown = (Hotkey *)realloc(hotkey_list, sizeof(Hotkey) * (size_t)(hotkey_count + 5));
        if (!grown) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "No memory for hotkey\n");
            exit(-1);
        }
        hotkey_list = grown;
        hotkey_allocated = hotkey_count + 5;
    }
    hotkey_list[hotkey_count++] = Hotkey{key_symbol, modifier_mask, callback};
}

int key_shift_status(int sdl_mod) {
    int stat = 0;
    for (const StatBit &b : stat_bits)
        if (sdl_mod & b.sdl_mod) stat |= b.stat;
    return stat;
}

int key_character(SDL_Keycode sym, int sdl_mod) {
    if (sym == 0) return 0;
    int c = iso88591_to_cp850[sym & 0xFF];
    bool caps_down = keystate && keystate[SDL_SCANCODE_CAPSLOCK];
    if (c >= 'a' && c <= 'z' && ((sdl_mod & KMOD_SHIFT) || caps_down)) c -= 32;
    return c;
}

void key_handler(void) {
    int m = SDL_GetModState();
    release_check();

    bool taken = false;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYUP) == 1) {
        if (e.type != SDL_KEYDOWN) continue;
        const SDL_Keysym &k = e.key.keysym;
        if (run_hotkeys(k)) continue;
        int code = k.scancode >= 0 && k.scancode < KEY_SCANCODE_SLOTS ? scancode_to_key[k.scancode] : 0;
        m = k.mod;
        int c = key_character(k.sym, m);
        if (taken) {
            queue_push(c, code);
            continue;
        }
        global(KEY_VAR_SCAN_CODE) = code;
        global(KEY_VAR_ASCII) = c;
        taken = true;
    }
    if (!taken && !queue_empty()) {
        const KeyQueueEntry &q = key_queue[key_queue_read];
        global(KEY_VAR_ASCII) = q.ascii;
        global(KEY_VAR_SCAN_CODE) = q.scan_code;
        key_queue_read = (key_queue_read + 1) % KEY_QUEUE_SIZE;
    }
    global(KEY_VAR_SHIFT_STATUS) = key_shift_status(m);
}

void key_init(void) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        started_video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!started_video)
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Error starting the video subsystem (%s)", SDL_GetError());
    }
    key_map_build();
    if (!keystate) keystate = SDL_GetKeyboardState(nullptr);
}

void key_shutdown(void) {
    key_map_free();
    if (started_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    started_video = false;
}

void key_reset(void) {
    key_queue_read = key_queue_write = 0;
    free(hotkey_list);
    hotkey_list = nullptr;
    hotkey_count = hotkey_allocated = 0;
}
