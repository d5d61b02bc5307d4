// The string pool: every STRING value of the language is an int id into one
// reference-counted pool of NUL-terminated byte strings. The image's
// constants occupy the first ids and are static (never freed).
#pragma once

#include "core/api.h"

struct FileHandle;

ORV_API void string_init(void);
void string_load(FileHandle *f, int offsets_pos, int text_pos, int count, int text_size);
// The text of `id`; an id that is out of range or free reads as "".
const char *string_get(int id);
void string_use(int id);
void string_discard(int id);
int string_new(const char *text);
int string_newa(const char *text, int n);
int string_concat(int id, const char *text);
int string_add(int a, int b);
int string_ptoa(unsigned v);
int string_ftoa(float v);
int string_itoa(int v);
int string_uitoa(unsigned v);
int string_comp(int a, int b);
int string_casecmp(int a, int b);
int string_char(int id, int pos);
int string_substr(int id, int pos, int n);
int string_find(int id, int needle, int start);
int string_ucase(int id);
int string_lcase(int id);
int string_strip(int id);
int string_pad(int id, int width, int left_align);
int string_format(double v, int decimals, char point, char thousands);
void string_dump(void (*out)(const char *fmt, ...));
// Conversions into a caller's buffer (9, 12 and 11 bytes are enough):
// _string_ptoa answers `buf`, the others the number of characters written.
char *_string_ptoa(char *buf, unsigned v);
int _string_ntoa(char *buf, int v);
int _string_utoa(char *buf, unsigned v);

// Introspection for tests and the debug console.
int string_capacity(void);
int string_static_boundary(void);
int string_refcount(int id);  // -1 for an id that holds no text
int string_is_used(int id);   // the id's bit in the used bitmap
