// Allocation of small numbers from a growing bit set: system graph codes
// (index n stands for code 1000 + n) and graphic library numbers.
//
// The index after the last one taken is tried first; then the set is
// scanned a word at a time from there to the end and around from word 0;
// when every bit is used the set grows by 256 bits. Callers lock.
#pragma once

#include <cstdint>

struct CodeBitmap {
    uint32_t *bmp;     // bit n set: index n used
    int last;          // next index to try
    int allocated;     // indexes the set holds (a multiple of 256)
};

// A free index, marked used; -1 when the set cannot grow. `grown` (may be
// null) is set when the set had to grow, so callers can grow their tables.
int code_bitmap_take(CodeBitmap *set, bool *grown);
void code_bitmap_release(CodeBitmap *set, int index);
// Marks a given index used, growing the set to hold it; false when it cannot grow.
bool code_bitmap_claim(CodeBitmap *set, int index);
bool code_bitmap_used(const CodeBitmap *set, int index);
void code_bitmap_clear(CodeBitmap *set);   // frees the set: back to empty

extern CodeBitmap map_code;   // system graph codes (bmp, last, allocated)
