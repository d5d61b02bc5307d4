// The keyboard of libkey: key codes (PC scan code set 1 numbers) mapped to
// SDL scancodes, the key-state test behind KEY, the per-frame key handler
// that fills the globals scan_code, ascii and shift_status, the queue of
// keys pressed in the same frame, and native hot keys. Main thread only.
//
// Keys pressed in one frame reach the program one per frame, in the order
// pressed: the first sets scan_code/ascii at once, the others wait in a
// ring of 64 entries (when it is full, further presses are dropped). A key
// held down keeps scan_code and ascii until it is released or another key
// is pressed.
#pragma once

#include <cstdint>

#include <SDL.h>

#include "core/fixup.h"
#include "core/sysproc.h"

constexpr int KEY_CODES = 127;           // key codes 0..126
constexpr int KEY_SCANCODE_SLOTS = 513;  // SDL scancodes 0..512
constexpr int KEY_QUEUE_SIZE = 64;

// One chain of SDL scancodes for a key code; the first node lives in
// key_table, the others on the heap.
struct KeyEquiv {
    int32_t sdlk_equiv;
    KeyEquiv *next;
};

struct KeyQueueEntry {
    int32_t ascii;
    int32_t scan_code;
};

// A native hot key: called for key-down events whose modifiers include
// every bit of `modifier` and whose key symbol is `key` (0: any key). A
// non-zero result consumes the key press.
typedef int (*HotkeyCallback)(SDL_Keysym keysym);
struct Hotkey {
    int32_t key;
    int32_t modifier;
    HotkeyCallback callback;
};

extern int32_t scancode_to_key[KEY_SCANCODE_SLOTS];
extern KeyEquiv key_table[KEY_CODES];
extern const Uint8 *keystate;   // SDL's keyboard state, one byte per scancode

extern Hotkey *hotkey_list;
extern int hotkey_count;
extern int hotkey_allocated;

extern KeyQueueEntry key_queue[KEY_QUEUE_SIZE];
extern int key_queue_read, key_queue_write;   // empty when equal

// Builds scancode_to_key and key_table from the key map (freeing chains of
// an earlier build first).
void key_map_build(void);
// Frees the heap nodes of key_table.
void key_map_free(void);

// 1 while some scancode of the code's chain is down, else 0; 0 for codes
// outside 0..126 or without keyboard state.
int key_is_down(int code);

// Appends a hot key; the list grows by 5 records. A list that cannot grow
// is logged ("No memory for hotkey") and ends the process with -1.
void hotkey_add(int modifier_mask, int key_symbol, HotkeyCallback callback);

// The STAT_ bits of shift_status for SDL modifier bits.
int key_shift_status(int sdl_mod);
// The character of a key press: the low byte of the key symbol in code page
// 850, upper-cased for a lower-case letter with shift held or CAPSLOCK down.
int key_character(SDL_Keycode sym, int sdl_mod);

// Handler hook (priority 4900): releases a key no longer held, takes the
// key events out of SDL's queue (hot keys first), and updates the bound
// globals scan_code, ascii and shift_status.
void key_handler(void);

// The program globals the key handler writes, in this row order (bound by
// libkey's binding; unbound rows write to private words).
enum KeyVar { KEY_VAR_SHIFT_STATUS, KEY_VAR_ASCII, KEY_VAR_SCAN_CODE, KEY_VAR_COUNT };
extern FixupRows key_vars;

// Starts SDL's video subsystem unless it runs, builds the key map and takes
// SDL's keyboard state; key_shutdown frees the chains and stops the video
// subsystem if key_init started it.
void key_init(void);
void key_shutdown(void);

// Test support: empty the key queue and the hot-key list.
void key_reset(void);
