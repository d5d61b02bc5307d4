/*
 * Hands out, reserves and takes back small numbers by setting and clearing bits in an array of
 * 32-bit words. The code_bitmap functions work on the set they are given and take no lock; the
 * functions at the end apply them to map_code under RegistryLock, with codes shifted by 1000. Both
 * ways of growing add zeroed words and keep allocated a multiple of 256, which the word arithmetic
 * relies on.
 */
#include "graphics/code_alloc.h"

#include <cstdlib>
#include <cstring>

#include "core/bgload.h"
#include "graphics/bitmap.h"

CodeBitmap map_code;

// The index must already lie inside the set. Afterwards last can equal allocated, so it has to be
// range-checked before use.
static int take(CodeBitmap *s, int index) {
    s->bmp[index / 32] |= 1u << (index % 32);
    s->last = index + 1;
    return index;
}

// Lowest free index of word w, or -1 when the word is full.
static int free_in_word(const CodeBitmap *s, int w) {
    // Inverted, the free indexes are the set bits: word 1 holding 7 gives 32 + 3 = 35. A full word
    // is sorted out first because __builtin_ctz(0) is undefined.
    uint32_t free_bits = ~s->bmp[w];
    return free_bits ? w * 32 + __builtin_ctz(free_bits) : -1;
}

int code_bitmap_take(CodeBitmap *s, bool *grown) {
    if (grown) *grown = false;
    if (s->last < s->allocated && !code_bitmap_used(s, s->last)) return take(s, s->last);
    int words = s->allocated / 32;
    int start = s->last < s->allocated ? s->last / 32 : 0;
    for (int w = start; w < words; w++)
        if (int i = free_in_word(s, w); i >= 0) return take(s, i);
    for (int w = 0; w < start; w++)
        if (int i = free_in_word(s, w); i >= 0) return take(s, i);
    // Keeps allocated + 256 within an int.
    if (s->allocated > 0x7fffffff - 256) return -1;
    uint32_t *bigger = (uint32_t *)realloc(s->bmp, (size_t)(words + 8) * sizeof(uint32_t));
    if (!bigger) return -1;
    memset(bigger + words, 0, 8 * sizeof(uint32_t));
    s->bmp = bigger;
    int first_new = s->allocated;
    s->allocated += 256;
    if (grown) *grown = true;
    return take(s, first_new);
}

bool code_bitmap_used(const CodeBitmap *s, int index) {
    return index >= 0 && index < s->allocated && (s->bmp[index / 32] >> (index % 32) & 1);
}

// Claiming an index already in use also succeeds. The search position last is not moved, as
// code_bitmap_take tests the bit there anyway.
bool code_bitmap_claim(CodeBitmap *s, int index) {
    if (index < 0 || index > 0x7fffffff - 256) return false;
    if (index >= s->allocated) {
        // Index 300 in a set of 256 gives needed 512, and the new (512 - 256) / 8 = 32 bytes are
        // zeroed, so they start out free.
        const int needed = (index / 256 + 1) * 256;
        uint32_t *bigger = (uint32_t *)realloc(s->bmp, (size_t)(needed / 32) * sizeof(uint32_t));
        if (!bigger) return false;
        memset(bigger + s->allocated / 32, 0, (size_t)(needed - s->allocated) / 8);
        s->bmp = bigger;
        s->allocated = needed;
    }
    s->bmp[index / 32] |= 1u << (index % 32);
    return true;
}

void code_bitmap_release(CodeBitmap *s, int index) {
    if (index >= 0 && index < s->allocated) s->bmp[index / 32] &= ~(1u << (index % 32));
}

void code_bitmap_clear(CodeBitmap *s) {
    free(s->bmp);
    *s = CodeBitmap{};
}

int bitmap_next_code() {
    RegistryLock lock;
    int n = code_bitmap_take(&map_code, nullptr);
    return n < 0 ? -1 : 1000 + n;
}

int bitmap_claim_code(int code) {
    if (code < 1000) return 0;
    RegistryLock lock;
    return code_bitmap_claim(&map_code, code - 1000) ? 1 : 0;
}

void bitmap_release_code(int code) {
    if (code < 1000) return;
    RegistryLock lock;
    code_bitmap_release(&map_code, code - 1000);
}
