// Character classification, case and code-page tables (ISO-8859-1 text,
// code page 850 for fonts and keyboard).
#pragma once

#include "core/api.h"
#include <cstdint>

// Classifies and converts characters by table lookup, with the byte value as index into 256
// entries. The classes are separate bits, so one entry can belong to several.
enum : uint8_t {
    CTYPE_ALPHA = 0x01,
    CTYPE_NUM = 0x02,
    CTYPE_ALNUM = 0x04,   // identifier character
    CTYPE_WORDFIRST = 0x08,
    CTYPE_SPACE = 0x10,
    CTYPE_XNUM = 0x20,
};

extern uint8_t c_type[256];
extern uint8_t c_upper[256];
extern uint8_t c_lower[256];
extern int c_type_initialized;

extern const uint8_t cp850_to_iso88591[256];
extern const uint8_t iso88591_to_cp850[256];
extern const uint16_t cp850_to_utf8[256];

ORV_API void init_c_type(void);
int convert(int c);
int orvex_strncmpi(const char *a, const char *b, int n);

// The cast keeps a negative char inside the table: -28 reads entry 228. The answer is the masked
// bit, not 1, so ISSPACE yields 16 for a match; test it for nonzero.
#define ISALPHA(c) (c_type[(uint8_t)(c)] & CTYPE_ALPHA)
#define ISNUM(c) (c_type[(uint8_t)(c)] & CTYPE_NUM)
#define ISALNUM(c) (c_type[(uint8_t)(c)] & CTYPE_ALNUM)
#define ISWORDFIRST(c) (c_type[(uint8_t)(c)] & CTYPE_WORDFIRST)
#define ISSPACE(c) (c_type[(uint8_t)(c)] & CTYPE_SPACE)
#define ISXNUM(c) (c_type[(uint8_t)(c)] & CTYPE_XNUM)
#define TOUPPER(c) c_upper[(uint8_t)(c)]
#define TOLOWER(c) c_lower[(uint8_t)(c)]
