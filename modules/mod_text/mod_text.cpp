// mod_text's functions: thin wrappers over assets/text. String parameters
// are released after use; a missing string makes WRITE and WRITE_IN_MAP
// answer 0.
#include "modules/mod_text/mod_text.h"

#include "assets/text.h"
#include "core/dcb.h"
#include "core/string_pool.h"
#include "graphics/bitmap.h"
#include "modules/native_args.h"

namespace {

// The text kind for a variable's first base type; 0 when it cannot be shown.
int kind_of(const TypeDesc &t) {
    switch (t.base[0]) {
    case TYPE_INT: return TEXT_INT;
    case TYPE_DWORD: return TEXT_DWORD;
    case TYPE_SHORT: return TEXT_SHORT;
    case TYPE_WORD: return TEXT_WORD;
    case TYPE_SBYTE: return TEXT_SBYTE;
    case TYPE_BYTE: return TEXT_BYTE;
    case TYPE_CHAR: return TEXT_CHAR;
    case TYPE_FLOAT: return TEXT_FLOAT;
    case TYPE_STRING: return TEXT_STRING;
    case TYPE_POINTER: return TEXT_POINTER;
    // Only arrays of characters can be shown: base[1] is the element type, so ARRAY followed by
    // CHAR gives TEXT_CHARARRAY, while ARRAY followed by INT gives 0 and write_typed refuses it.
    case TYPE_ARRAY: return t.base[1] == TYPE_CHAR ? TEXT_CHARARRAY : 0;
    default: return 0;
    }
}

// Static text: params = font, x, y, [z,] alignment, string.
int write_static(int *params, bool with_z) {
    // The optional z sits at index 3 and pushes alignment to 4 and the string to 5; without it
    // they are at 3 and 4. The holder stays in scope until the return, so the text is still held
    // while the engine call reads it.
    const StringArg text(params[with_z ? 5 : 4]);
    const char *s = text.get();
    return !s ? 0
           : with_z ? gr_text_new2(params[0], params[1], params[2], params[3], params[4], s)
                    : gr_text_new(params[0], params[1], params[2], params[3], s);
}

// Passes on the variable's address, not its value; kind tells the text engine how to read the
// memory there, so it must match the variable's real type.
int write_var(int *params, bool with_z, int kind) {
    uint32_t addr = (uint32_t)params[with_z ? 5 : 4];
    return with_z ? gr_text_new_var2(params[0], params[1], params[2], params[3], params[4], addr, kind)
                  : gr_text_new_var(params[0], params[1], params[2], params[3], addr, kind);
}

int write_typed(int *params, bool with_z) {
    VmTypedArg arg;
    // The check for an empty type list has to come before types[0] is read. Both failures answer
    // -1 without creating a text.
    if (!vmarg_typed(params + (with_z ? 5 : 4), true, &arg) || arg.types.empty()) return -1;
    int kind = kind_of(arg.types[0]);
    if (!kind) return -1;
    // Puts the resolved address into the slot where the "P" forms carry theirs, index 4 or 5, so
    // that write_var can serve both. This overwrites the caller's parameter word, so the typed
    // argument must be unpacked first.
    params[with_z ? 5 : 4] = (int)arg.addr;
    return write_var(params, with_z, kind);
}

}  // namespace

int modtext_write(Instance *, int *params) { return write_static(params, false); }
int modtext_write2(Instance *, int *params) { return write_static(params, true); }
int modtext_write_int(Instance *, int *params) { return write_var(params, false, TEXT_INT); }
int modtext_write_int2(Instance *, int *params) { return write_var(params, true, TEXT_INT); }
int modtext_write_float(Instance *, int *params) { return write_var(params, false, TEXT_FLOAT); }
int modtext_write_float2(Instance *, int *params) { return write_var(params, true, TEXT_FLOAT); }
int modtext_write_string(Instance *, int *params) { return write_var(params, false, TEXT_STRING); }
int modtext_write_string2(Instance *, int *params) { return write_var(params, true, TEXT_STRING); }
int modtext_write_var(Instance *, int *params) { return write_typed(params, false); }
int modtext_write_var2(Instance *, int *params) { return write_typed(params, true); }

int modtext_move_text(Instance *, int *params) {
    // The answer is 1 whatever the id, because nothing is checked here; a program cannot use it to
    // learn whether the text exists.
    gr_text_move(params[0], params[1], params[2]);
    return 1;
}
int modtext_move_text2(Instance *, int *params) {
    gr_text_move2(params[0], params[1], params[2], params[3]);
    return 1;
}
int modtext_delete_text(Instance *, int *params) {
    gr_text_destroy(params[0]);
    return 1;
}

int modtext_write_in_map(Instance *, int *params) {
    // The temporary StringArg lives to the end of the full expression, so the string is released
    // only after the bitmap has been drawn. The program gets the graph's code, not the pointer.
    Graph *g = gr_text_bitmap(params[0], StringArg(params[1]).get(), params[2]);
    return g ? g->code : 0;
}

int modtext_text_width(Instance *, int *params) {
    int w = gr_text_width(params[0], StringArg(params[1]).get());
    return w;
}
int modtext_text_height(Instance *, int *params) {
    int h = gr_text_height(params[0], StringArg(params[1]).get());
    return h;
}

// Colours travel as signed INT words, so one with its top bit set looks negative to the program:
// 0xFFFFFFFF arrives as -1. The setters cast back to uint32_t, which restores the same bits.
int modtext_get_text_color(Instance *, int *) { return (int)gr_text_getcolor(); }
int modtext_get_text_color2(Instance *, int *params) { return (int)gr_text_getcolor2(params[0]); }
int modtext_set_text_color(Instance *, int *params) {
    gr_text_setcolor((uint32_t)params[0]);
    return 1;
}
int modtext_set_text_color2(Instance *, int *params) {
    gr_text_setcolor2(params[0], (uint32_t)params[1]);
    return 1;
}
