// Text: measuring and drawing strings with fonts, text into graphs, and the
// text objects shown every frame (a string, or a program variable read at
// each layout).
//
// Texts are bytes taken as CP850 characters. Text objects live in a table of
// 512 entries (ids 1..511) and each owns one render object; they are laid out
// and drawn only by the render pass, on the main thread.
#pragma once

#include <cstdint>

#include "core/fixup.h"

struct Graph;
struct Region;
struct RenderObject;

constexpr int TEXT_SLOTS = 512;

// What a text shows (TextObject::kind); 0 marks a free slot.
enum TextKind {
    TEXT_FREE = 0, TEXT_STATIC = 1, TEXT_STRING = 2, TEXT_INT = 3, TEXT_FLOAT = 4,
    TEXT_WORD = 5, TEXT_BYTE = 6, TEXT_CHARARRAY = 7, TEXT_SHORT = 8, TEXT_DWORD = 9,
    TEXT_SBYTE = 10, TEXT_CHAR = 11, TEXT_POINTER = 12,
};

struct TextObject {
    int32_t id;
    int32_t kind;
    int32_t font;
    int32_t x, y, z;
    int32_t alignment;
    int32_t color8, color16, color32;
    RenderObject *object;
    int32_t last_value;
    char *text;            // static texts: owned copy
    uint32_t var;          // variable texts: VM address of the variable
    int32_t last_z, last_color8, last_color16, last_color32;
    int32_t left, top, width, height;
};

extern TextObject texts[TEXT_SLOTS];
extern int text_count;
extern int text_nextid;
extern uint32_t fntcolor8, fntcolor16, fntcolor32;

// Measuring (0 for no string, an empty string or no font).
int gr_text_width(int font, const char *s);
// Text metrics are summed in 64 bits and clamped to int, so fonts with
// extreme advances or offsets give saturated sizes instead of overflowing.
inline int text_clamp(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int)v; }

int gr_text_widthn(int font, const char *s, int n);
int gr_text_height_no_margin(int font, const char *s);
int gr_text_margintop(int font, const char *s);
int gr_text_height(int font, const char *s);
int gr_text_baseline_y(int font, const char *s);

// Draws s with its pen starting at (x, y) into dest (none: the screen);
// 1 when drawn, -1 for no string, an empty string, no font or no memory.
int gr_text_put(Graph *dest, const Region *clip, int font, int x, int y, const char *s);
// New system-library graph holding the text, control point 0 by alignment; none on failure.
Graph *gr_text_bitmap(int font, const char *s, int alignment);

// Text objects; creation answers the id, or 0 when all 511 ids are in use.
int gr_text_new(int font, int x, int y, int alignment, const char *s);
int gr_text_new2(int font, int x, int y, int z, int alignment, const char *s);
int gr_text_new_var(int font, int x, int y, int alignment, uint32_t var, int kind);
int gr_text_new_var2(int font, int x, int y, int z, int alignment, uint32_t var, int kind);
void gr_text_move(int id, int x, int y);
void gr_text_move2(int id, int x, int y, int z);
void gr_text_destroy(int id);   // 0: every text

void gr_text_setcolor(uint32_t c);
void gr_text_setcolor2(int id, uint32_t c);
uint32_t gr_text_getcolor();
uint32_t gr_text_getcolor2(int id);

// The render object's callbacks (user data: the TextObject).
int info_text(void *text, Region *bbox, RenderObject *object, int *ready);
void draw_text(void *text, Region *clip);

// The display form of a text (a static text's copy or the variable's value);
// none when there is nothing to show. Valid until the next call.
const char *gr_text_display(TextObject *t);

// Back to the initial state: no texts, white colour (tests, finalisation).
void gr_text_reset();

// The program globals text drawing reads, in this row order (bound by
// libtext's binding): text_z, the depth of new text objects (-256 while
// unbound), and text_flags, the blit flags of every glyph (0).
enum TextVar { TEXT_VAR_Z, TEXT_VAR_FLAGS, TEXT_VAR_COUNT };
extern FixupRows text_vars;
