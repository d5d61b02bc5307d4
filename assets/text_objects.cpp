// Text objects: the table of texts shown every frame, their layout and change
// test (the render object's info callback), drawing and colours.
//
// Ids are handed out upwards from 1; once 511 have been given, the lowest
// free id is reused. A text whose font slot is empty is kept but not shown.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assets/font.h"
#include "assets/text.h"
#include "core/string_pool.h"
#include "core/fixup.h"
#include "graphics/bitmap.h"
#include "graphics/colour.h"
#include "graphics/pixel_format.h"
#include "render/render_object.h"


// Keeps the on-screen texts in a fixed table indexed by id, and gives each one a render object
// that points back at its slot. Its callback info_text reads the text afresh, works out its box
// and reports whether anything differs from the last layout; draw_text then draws at the corner
// info_text stored. Moves and per-text colour changes only store values in the slot, for a later
// layout to pick up. Slots at or above text_nextid are free, and the functions that take an id use
// it as their upper bound.
TextObject texts[TEXT_SLOTS];
int text_count = 0;
int text_nextid = 1;

namespace {

constexpr int SCRATCH = 1024;
// Shared by all texts, so a string formatted here lasts only until the next one is formatted.
char scratch[SCRATCH];

// text_z, the depth of texts made without one (-256 until the program binds it).
int text_z_value() {
    return fixup_global<int32_t>(text_vars[TEXT_VAR_Z], -256);
}

// Bytes of the variable a kind reads for its change test (0: always changed).
int value_width(int kind) {
    switch (kind) {
    case TEXT_WORD: case TEXT_SHORT: return 2;
    case TEXT_BYTE: case TEXT_SBYTE: case TEXT_CHAR: return 1;
    case TEXT_CHARARRAY: return 0;
    default: return 4;
    }
}

const uint8_t *var_bytes(const TextObject *t, int width) {
    return vm_ptr_checked(t->var, (uint32_t)(width ? width : 1));
}

// Trailing zeros go but one decimal stays: 2.500000 becomes 2.5 and 3.000000 becomes 3.0.
// Infinities and NaN have no dot and are left as printed.
void format_float(float v) {
    snprintf(scratch, SCRATCH, "%f", (double)v);
    char *dot = strchr(scratch, '.');
    if (!dot) return;
    char *end = scratch + strlen(scratch) - 1;
    while (end > dot + 1 && *end == '0') *end-- = 0;
}

// Copies the NUL-terminated characters at a VM address, as far as memory is valid.
void copy_chars(uint32_t addr) {
    // Each byte is checked on its own, so an array that runs off the end of valid memory is cut
    // there instead of being refused whole. At most 1023 characters fit before the NUL.
    int n = 0;
    for (; n < SCRATCH - 1; n++) {
        const uint8_t *p = vm_ptr_checked(addr + (uint32_t)n, 1);
        if (!p || !*p) break;
        scratch[n] = (char)*p;
    }
    scratch[n] = 0;
}

// Gaps below text_nextid stay unused until the table's end is reached: with 1 to 5 given and 2
// freed, the next id is 6. The slot counts as taken only once text_create sets its kind.
int alloc_id() {
    if (text_nextid < TEXT_SLOTS) return text_nextid++;
    for (int i = 1; i < TEXT_SLOTS; i++)
        if (texts[i].kind == TEXT_FREE) return i;
    return 0;
}

int text_create(int font, int x, int y, int z, int alignment, int kind, const char *s, uint32_t var) {
    char *copy = nullptr;
    if (kind == TEXT_STATIC) {
        // The copy is made before an id is taken, so running out of memory here does not use one
        // up.
        copy = strdup(s ? s : "");
        if (!copy) return 0;
    }
    int id = alloc_id();
    if (!id) {
        free(copy);
        return 0;
    }
    TextObject *t = &texts[id];
    *t = TextObject();
    t->id = id;
    t->kind = kind;
    t->font = font;
    t->x = x, t->y = y, t->z = z;
    t->alignment = alignment;
    // The text keeps the colours current at its creation; a later gr_text_setcolor does not reach
    // it.
    t->color8 = (int32_t)fntcolor8, t->color16 = (int32_t)fntcolor16, t->color32 = (int32_t)fntcolor32;
    t->text = copy;
    t->var = var;
    // The table never moves, so the slot's address stays valid as the callbacks' user data for as
    // long as the object lives.
    t->object = gr_new_object(z, info_text, draw_text, t);
    text_count++;
    return id;
}

// Clearing the slot also sets its kind to TEXT_FREE, which makes the id reusable. text_count and
// text_nextid are left to the caller.
void text_free(TextObject *t) {
    gr_destroy_object(t->object);
    free(t->text);
    *t = TextObject();
}

bool valid_id(int id) { return id >= 1 && id < text_nextid && texts[id].kind != TEXT_FREE; }

// The colour for the screen's depth from a set of three.
uint32_t colour_for_screen(uint32_t c8, uint32_t c16, uint32_t c32) {
    switch (gr_screen_format()->depth) {
    case 8: return c8;
    case 16: return c16;
    case 32: return c32;
    default: return 0;
    }
}

// The three colours for colour c (nearest system-palette entry for the 8-bit one).
void colours_of(uint32_t c, uint32_t *c8, uint32_t *c16, uint32_t *c32) {
    if (!c) {
        *c8 = *c16 = *c32 = 0;
        return;
    }
    // Past this point only the 8-bit colour and the one for the screen's depth are written, and on
    // an 8-bit screen just the former. The others keep what the caller had in them, so the
    // arguments must be initialised.
    int depth = gr_screen_format()->depth;
    if (depth == 8) {
        *c8 = c;
        return;
    }
    int r, g, b;
    gr_get_rgb(c, &r, &g, &b);
    *c8 = (uint32_t)gr_find_nearest_color(r, g, b);
    if (depth == 16) *c16 = c;
    else *c32 = c;
}

}  // namespace

const char *gr_text_display(TextObject *t) {
    if (t->kind == TEXT_STATIC) return t->text;
    if (t->kind == TEXT_CHARARRAY) {
        copy_chars(t->var);
        return scratch;
    }
    // The slot holds a VM address rather than a pointer, so it is resolved and checked again at
    // each call; an invalid one means nothing to show.
    const uint8_t *p = var_bytes(t, value_width(t->kind));
    if (!p) return nullptr;
    switch (t->kind) {
    case TEXT_STRING: return string_get(mem_load<int32_t>(p));
    case TEXT_INT: snprintf(scratch, SCRATCH, "%d", mem_load<int32_t>(p)); break;
    case TEXT_FLOAT: {
        format_float(mem_load<float>(p));
        break;
    }
    case TEXT_WORD: snprintf(scratch, SCRATCH, "%u", (unsigned)mem_load<uint16_t>(p)); break;
    case TEXT_BYTE: snprintf(scratch, SCRATCH, "%u", (unsigned)*p); break;
    case TEXT_SHORT: snprintf(scratch, SCRATCH, "%d", (int)mem_load<int16_t>(p)); break;
    case TEXT_DWORD: snprintf(scratch, SCRATCH, "%u", mem_load<uint32_t>(p)); break;
    case TEXT_SBYTE: snprintf(scratch, SCRATCH, "%d", (int)(int8_t)*p); break;
    case TEXT_CHAR: scratch[0] = (char)*p, scratch[1] = 0; break;
    case TEXT_POINTER: snprintf(scratch, SCRATCH, "%08X", mem_load<uint32_t>(p)); break;
    default: return nullptr;
    }
    return scratch;
}

int gr_text_new2(int font, int x, int y, int z, int alignment, const char *s) {
    return text_create(font, x, y, z, alignment, TEXT_STATIC, s, 0);
}
// text_z is read once, here; changing it later does not move the text.
int gr_text_new(int font, int x, int y, int alignment, const char *s) {
    return gr_text_new2(font, x, y, text_z_value(), alignment, s);
}
int gr_text_new_var2(int font, int x, int y, int z, int alignment, uint32_t var, int kind) {
    return text_create(font, x, y, z, alignment, kind, nullptr, var);
}
int gr_text_new_var(int font, int x, int y, int alignment, uint32_t var, int kind) {
    return gr_text_new_var2(font, x, y, text_z_value(), alignment, var, kind);
}

// A free slot below text_nextid may be written too, which is harmless because text_create clears
// the slot before use.
void gr_text_move(int id, int x, int y) {
    if (id < 1 || id >= text_nextid) return;
    texts[id].x = x, texts[id].y = y;
}
void gr_text_move2(int id, int x, int y, int z) {
    if (id < 1 || id >= text_nextid) return;
    texts[id].x = x, texts[id].y = y, texts[id].z = z;
}

void gr_text_destroy(int id) {
    if (id == 0) {
        for (int i = 1; i < text_nextid; i++)
            if (texts[i].kind != TEXT_FREE) text_free(&texts[i]);
        text_count = 0;
        text_nextid = 1;
        return;
    }
    if (!valid_id(id)) return;
    text_free(&texts[id]);
    text_count--;
    // Freeing the highest id also drops the free ids directly below it: with 1 to 5 given and 4
    // already freed, destroying 5 brings text_nextid back to 4.
    if (id == text_nextid - 1)
        while (text_nextid > 1 && texts[text_nextid - 1].kind == TEXT_FREE) text_nextid--;
}

void gr_text_reset() {
    gr_text_destroy(0);
    // An 8-bit colour of 255 makes gr_text_put draw white whatever the other two hold, so all
    // three are reset together.
    fntcolor8 = 255, fntcolor16 = 0xFFFF, fntcolor32 = 0xFFFFFFFF;
}

void gr_text_setcolor(uint32_t c) { colours_of(c, &fntcolor8, &fntcolor16, &fntcolor32); }

void gr_text_setcolor2(int id, uint32_t c) {
    if (id < 1 || id >= text_nextid) return;
    // Loaded first because colours_of may leave some of them unwritten.
    uint32_t c8 = (uint32_t)texts[id].color8, c16 = (uint32_t)texts[id].color16, c32 = (uint32_t)texts[id].color32;
    colours_of(c, &c8, &c16, &c32);
    texts[id].color8 = (int32_t)c8, texts[id].color16 = (int32_t)c16, texts[id].color32 = (int32_t)c32;
}

uint32_t gr_text_getcolor() { return colour_for_screen(fntcolor8, fntcolor16, fntcolor32); }

uint32_t gr_text_getcolor2(int id) {
    if (id < 1 || id >= text_nextid) return 0;
    const TextObject &t = texts[id];
    return colour_for_screen((uint32_t)t.color8, (uint32_t)t.color16, (uint32_t)t.color32);
}

// ---- render object callbacks ----------------------------------------------------

int info_text(void *data, Region *bbox, RenderObject *object, int *ready) {
    TextObject *t = (TextObject *)data;
    *ready = 0;
    const char *s = gr_text_display(t);
    if (!s || !*s) return 0;
    Font *f = gr_font_get(t->font);
    if (!f) return 0;
    *ready = 1;
    // This is how a new depth from gr_text_move2 reaches the render object.
    if (object) object->z = t->z;
    t->width = gr_text_width(t->font, s);
    t->height = gr_text_height_no_margin(t->font, s);
    // Measured once per font and kept there. Vertical alignment uses this height, not the text's
    // own, so a line does not shift up or down when its characters change.
    if (f->maxheight == 0)
        for (const FontGlyph &gl : f->glyph)
            if (gl.bitmap) f->maxheight = std::max(f->maxheight, text_clamp((int64_t)gl.yoffset + gl.bitmap->height));
    int64_t left = t->x, top = t->y;
    const int a = t->alignment;
    // With x = 100 and a width of 10, centring gives left = 95 and right alignment 91, so that the
    // last column, 91 + 9, falls on x itself.
    if (a == 1 || a == 4 || a == 7) left -= t->width / 2;
    if (a == 2 || a == 5 || a == 8) left += 1 - (int64_t)t->width;
    if (a >= 3 && a <= 5) top -= f->maxheight / 2;
    if (a >= 6 && a <= 8) top += 1 - (int64_t)f->maxheight;
    t->left = text_clamp(left), t->top = text_clamp(top);
    // Corners are inclusive, hence the - 1: left 91 and width 10 end at 100.
    Region box = {t->left, t->top, text_clamp(left + t->width - 1), text_clamp(top + t->height - 1)};
    bool changed = !bbox || box.x != bbox->x || box.y != bbox->y || box.x2 != bbox->x2 || box.y2 != bbox->y2 ||
                   t->z != t->last_z || t->color8 != t->last_color8 || t->color16 != t->last_color16 ||
                   t->color32 != t->last_color32;
    if (bbox) *bbox = box;
    // Stored only after the comparison above; doing it earlier would hide every depth or colour
    // change.
    t->last_z = t->z;
    t->last_color8 = t->color8, t->last_color16 = t->color16, t->last_color32 = t->color32;
    if (t->kind >= TEXT_STRING) {
        if (t->kind == TEXT_CHARARRAY) {
            changed = true;
        } else {
            int w = value_width(t->kind);
            const uint8_t *p = var_bytes(t, w);
            // Raw bits are compared, so signedness and float format do not matter. For TEXT_STRING
            // this is the number given to string_get, not the characters. An unreadable variable
            // counts as 0.
            int32_t v = !p ? 0 : w == 4 ? mem_load<int32_t>(p) : w == 2 ? mem_load<uint16_t>(p) : *p;
            if (v != t->last_value) changed = true;
            t->last_value = v;
        }
    }
    return changed ? 1 : 0;
}

void draw_text(void *data, Region *clip) {
    TextObject *t = (TextObject *)data;
    // Fetched again because other texts may have overwritten scratch since the layout.
    const char *s = gr_text_display(t);
    if (!s) return;
    uint32_t s8 = fntcolor8, s16 = fntcolor16, s32 = fntcolor32;
    // gr_text_put takes its colour from these globals, so the text's own are swapped in for the
    // call and the program's put back afterwards.
    fntcolor8 = (uint32_t)t->color8, fntcolor16 = (uint32_t)t->color16, fntcolor32 = (uint32_t)t->color32;
    gr_text_put(nullptr, clip, t->font, t->left, t->top, s);
    fntcolor8 = s8, fntcolor16 = s16, fntcolor32 = s32;
}
