// The key map: which SDL scancodes stand for each key code, and the two
// lookup tables built from it.
//
// Pairs are in list order. Where a scancode occurs in several pairs, the
// last one gives scancode_to_key (the code a press reports), while every
// pair puts the scancode on the chain of its code (the codes KEY answers
// for). So LCTRL reports _L_CONTROL (96) and still makes KEY(_CONTROL) true.
#include <cstdlib>

#include "input/keyboard.h"

namespace {

struct KeyPair {
    int scancode;
    int code;
};

#define S(name) SDL_SCANCODE_##name

const KeyPair key_pairs[] = {
    {S(ESCAPE), 1},
    {S(1), 2}, {S(2), 3}, {S(3), 4}, {S(4), 5}, {S(5), 6},
    {S(6), 7}, {S(7), 8}, {S(8), 9}, {S(9), 10}, {S(0), 11},
    {S(KP_1), 2}, {S(KP_2), 3}, {S(KP_3), 4}, {S(KP_4), 5}, {S(KP_5), 6},
    {S(KP_6), 7}, {S(KP_7), 8}, {S(KP_8), 9}, {S(KP_9), 10}, {S(KP_0), 11},
    {S(A), 30}, {S(B), 48}, {S(C), 46}, {S(D), 32}, {S(E), 18}, {S(F), 33}, {S(G), 34},
    {S(H), 35}, {S(I), 23}, {S(J), 36}, {S(K), 37}, {S(L), 38}, {S(M), 50}, {S(N), 49},
    {S(O), 24}, {S(P), 25}, {S(Q), 16}, {S(R), 19}, {S(S), 31}, {S(T), 20}, {S(U), 22},
    {S(V), 47}, {S(W), 17}, {S(X), 45}, {S(Y), 21}, {S(Z), 44},
    {S(F1), 59}, {S(F2), 60}, {S(F3), 61}, {S(F4), 62}, {S(F5), 63}, {S(F6), 64},
    {S(F7), 65}, {S(F8), 66}, {S(F9), 67}, {S(F10), 68}, {S(F11), 87}, {S(F12), 88},
    {S(SLASH), 12},                              // _MINUS
    {S(EQUALS), 13},                             // _PLUS
    {S(BACKSPACE), 14},
    {S(TAB), 15},
    {S(LEFTBRACKET), 26},
    {S(RIGHTBRACKET), 27},
    {S(RETURN), 28}, {S(KP_ENTER), 28},
    {S(SEMICOLON), 39},
    {S(MINUS), 40}, {S(APOSTROPHE), 40},         // _APOSTROPHE
    {S(GRAVE), 41},                              // _WAVE
    {S(BACKSLASH), 43},
    {S(COMMA), 51},
    {S(PERIOD), 52}, {S(KP_PERIOD), 52},
    {S(KP_DIVIDE), 53},                          // _SLASH
    {S(KP_MULTIPLY), 55}, {S(SYSREQ), 55},       // _C_ASTERISK
    {S(SPACE), 57},
    {S(CAPSLOCK), 58},
    {S(NUMLOCKCLEAR), 69},
    {S(SCROLLLOCK), 70},
    {S(HOME), 71},
    {S(UP), 72},
    {S(PAGEUP), 73},
    {S(KP_MINUS), 74},
    {S(LEFT), 75},
    {S(RIGHT), 77},
    {S(KP_PLUS), 78},                            // _C_PLUS
    {S(END), 79},
    {S(DOWN), 80},
    {S(PAGEDOWN), 81},
    {S(INSERT), 82},
    {S(DELETE), 83},
    {S(NONUSBACKSLASH), 89}, {S(KP_LESS), 89},   // _LESS
    {S(KP_PLUS), 90},                            // _EQUALS
    {S(KP_GREATER), 91},
    {S(MENU), 97},
    // Modifiers, in the order that settles the scancodes they share.
    {S(LCTRL), 29}, {S(RCTRL), 29},              // _CONTROL
    {S(LSHIFT), 42},
    {S(RSHIFT), 54},
    {S(LALT), 56}, {S(RALT), 56},                // _ALT ...
    {S(RALT), 93}, {S(MODE), 93},                // _R_ALT ...
    {S(MODE), 56}, {S(RGUI), 56}, {S(LGUI), 56}, // ... _ALT
    {S(GRAVE), 93},                              // ... _R_ALT
    {S(RCTRL), 94},                              // _R_CONTROL
    {S(LALT), 95}, {S(PAUSE), 95},               // _L_ALT
    {S(LCTRL), 96},                              // _L_CONTROL
    {S(LGUI), 98},                               // _L_WINDOWS
    {S(RGUI), 99},                               // _R_WINDOWS
    // Device keys without a named constant.
    {S(VOLUMEUP), 100},
    {S(VOLUMEDOWN), 101},
    {S(AC_BACK), 102},
    {S(AC_SEARCH), 103},
    {-1, 0},
};

#undef S

}  // namespace

int32_t scancode_to_key[KEY_SCANCODE_SLOTS];
KeyEquiv key_table[KEY_CODES];

void key_map_free(void) {
    for (KeyEquiv &head : key_table) {
        KeyEquiv *node = head.next;
        while (node) {
            KeyEquiv *next = node->next;
            free(node);
            node = next;
        }
        head = KeyEquiv{0, nullptr};
    }
}

// A node that cannot be allocated leaves that scancode off its chain only.
static void chain_append(KeyEquiv *head, int scancode) {
    if (head->sdlk_equiv == 0) {
        head->sdlk_equiv = scancode;
        return;
    }
    while (head->next) head = head->next;
    auto *node = (KeyEquiv *)malloc(sizeof(KeyEquiv));
    if (!node) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "No memory for the key map\n");
        return;
    }
    *node = KeyEquiv{scancode, nullptr};
    head->next = node;
}

void key_map_build(void) {
    key_map_free();
    for (int32_t &slot : scancode_to_key) slot = 0;
    for (const KeyPair *p = key_pairs; p->scancode != -1; p++) {
        scancode_to_key[p->scancode] = p->code;
        chain_append(&key_table[p->code], p->scancode);
    }
}
