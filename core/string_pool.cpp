// The string pool.
//
// Guarantees:
// - every id below the capacity has a text pointer (null when free), a
//   reference count and a bit in the used bitmap; a set bit means the id is
//   taken;
// - ids below the static boundary are never freed; the image's constants
//   live there and point into one text block that stays allocated;
// - a dynamic string is freed when its count drops from 1 to 0; a string
//   nobody took a reference on stays until a listing pass collects it;
// - lookups of ids that are out of range or free answer the empty text and
//   are otherwise ignored, so a damaged id never reaches outside the tables;
// - when memory for the tables or for a text runs out, the error is logged
//   and the process ends with status 1.
//
// Texts are host memory, not VM memory: programs reach them only by id.
// The pool belongs to the main thread and takes no lock.
#include "core/string_pool.h"

#include <SDL.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/c_type.h"
#include "core/runtime_error.h"
#include "files/file.h"

namespace {

constexpr int GROWTH = 1024;

char **texts = nullptr;
int *refs = nullptr;
uint32_t *used = nullptr;
int capacity = 0;
int next_hint = 0;
int static_boundary = 0;
// The images' text blocks (each with a final NUL); static texts point into them.
struct TextBlock {
    char *data;
    size_t size;
};
std::vector<TextBlock> blocks;

[[noreturn]] void out_of_memory() {
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                 "ERROR: Runtime error - string_alloc: out of memory\n");
    runtime_fail();
}

inline uint32_t bit(int id) { return 1u << (id & 31); }
inline bool valid(int id) { return (unsigned)id < (unsigned)capacity && texts[id]; }
bool in_constants(const char *p) {
    for (const TextBlock &b : blocks)
        if (p >= b.data && p < b.data + b.size) return true;
    return false;
}

void *grow_table(void *table, size_t elem, int old_n, int new_n) {
    void *t = realloc(table, elem * (size_t)new_n);
    if (!t) out_of_memory();
    memset((char *)t + elem * (size_t)old_n, 0, elem * (size_t)(new_n - old_n));
    return t;
}

// capacity += (n rounded down to a multiple of 32) + 32.
void grow(int n) {
    long long target = (long long)capacity + (n & ~31) + 32;
    if (target > INT_MAX / 2) out_of_memory();
    int new_cap = (int)target;
    texts = (char **)grow_table(texts, sizeof *texts, capacity, new_cap);
    refs = (int *)grow_table(refs, sizeof *refs, capacity, new_cap);
    used = (uint32_t *)grow_table(used, sizeof *used, capacity / 32, new_cap / 32);
    capacity = new_cap;
}

// The lowest free id of the first bitmap word in [from, to) that is not full.
int scan_words(int from, int to) {
    for (int w = from; w < to; w++)
        if (used[w] != ~0u) return w * 32 + __builtin_ctz(~used[w]);
    return -1;
}

int alloc_id_slow() {
    int words = capacity / 32;
    int first = static_boundary / 32;
    int start = next_hint < capacity ? next_hint / 32 : first;
    int id = scan_words(start, words);
    if (id < 0) id = scan_words(first, start);
    if (id < 0) {
        next_hint = capacity;
        grow(GROWTH);
        id = next_hint;
    }
    return id;
}

// Takes a free id: the hint when it is free, else a scan (growing when full).
inline int alloc_id() {
    int id = next_hint;
    if (__builtin_expect(id >= capacity || (used[id >> 5] & bit(id)), 0)) id = alloc_id_slow();
    used[id >> 5] |= bit(id);
    next_hint = id + 1;
    return id;
}

inline char *alloc_text(size_t len) {
    if (len >= (size_t)INT_MAX) out_of_memory();
    char *p = (char *)malloc(len + 1);
    if (!p) out_of_memory();
    return p;
}

// Files an owned, NUL-terminated text under a new id with count 0.
inline int adopt(char *text) {
    int id = alloc_id();
    texts[id] = text;
    refs[id] = 0;
    return id;
}

// Frees a dynamic id (never one below the static boundary, so never a constant).
void release(int id) {
    free(texts[id]);
    texts[id] = nullptr;
    used[id >> 5] &= ~bit(id);
}

int new_mapped(int id, const uint8_t *map) {
    if (!c_type_initialized) init_c_type();
    const char *s = string_get(id);
    size_t len = strlen(s);
    char *t = alloc_text(len);
    for (size_t i = 0; i <= len; i++) t[i] = (char)map[(uint8_t)s[i]];
    return adopt(t);
}

bool is_strip_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Removes trailing zeros after a decimal point, then a trailing point.
void trim_fraction(char *s) {
    char *dot = strchr(s, '.');
    if (!dot) return;
    char *end = s + strlen(s);
    while (end > dot + 1 && end[-1] == '0') --end;
    if (end == dot + 1) --end;
    *end = 0;
}

} // namespace

void string_init(void) {
    for (int id = 0; id < capacity; id++)
        if (texts[id] && !in_constants(texts[id])) free(texts[id]);
    free(texts);
    free(refs);
    free(used);
    for (const TextBlock &b : blocks) free(b.data);
    blocks.clear();
    texts = nullptr;
    refs = nullptr;
    used = nullptr;
    capacity = 0;
    next_hint = 0;
    static_boundary = 0;
    grow(GROWTH);
}

void string_load(FileHandle *f, int offsets_pos, int text_pos, int count, int text_size) {
    if (!f || count < 0 || text_size < 0 || count > INT_MAX / 8) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "string_load: bad string table\n");
        return;
    }
    if (!capacity) string_init();
    uint32_t *offsets = (uint32_t *)calloc((size_t)count + 1, sizeof *offsets);
    char *block = (char *)calloc((size_t)text_size + 1, 1);  // the extra NUL ends every text
    if (!offsets || !block) out_of_memory();

    bool ok = true;
    if (count) {
        ok = file_seek(f, offsets_pos, SEEK_SET) >= 0 &&
             file_read(f, offsets, count * 4) == count * 4;
    }
    if (text_size) {
        ok = file_seek(f, text_pos, SEEK_SET) >= 0 &&
             file_read(f, block, text_size) == text_size && ok;
    }
    if (!ok) SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "string_load: short string table\n");

    if ((long long)next_hint + count > capacity)
        grow(((next_hint + count - capacity) & ~(GROWTH - 1)) + GROWTH);
    for (int i = 0; i < count; i++) {
        uint32_t off = SDL_SwapLE32(offsets[i]);
        if (off > (uint32_t)text_size) off = (uint32_t)text_size;  // damaged: empty text
        int id = next_hint + i;
        texts[id] = block + off;
        refs[id] = 0;
        used[id >> 5] |= bit(id);
    }
    free(offsets);
    blocks.push_back({block, (size_t)text_size + 1});
    next_hint = static_boundary = (count + next_hint + 32) & ~31;
    // The static range may end past the last id; the first dynamic id must not
    // land inside it, where it could never be freed.
    if (capacity < static_boundary) grow(static_boundary - capacity);
}

const char *string_get(int id) { return valid(id) ? texts[id] : ""; }

void string_use(int id) {
    if (valid(id)) refs[id]++;
}

void string_discard(int id) {
    if (!valid(id) || refs[id] == 0) return;
    if (--refs[id] == 0 && id >= static_boundary) release(id);
}

int string_new(const char *text) {
    if (!text) text = "";
    size_t len = strlen(text);
    char *t = alloc_text(len);
    memcpy(t, text, len + 1);
    return adopt(t);
}

int string_newa(const char *text, int n) {
    if (!text || n < 0) n = 0;
    size_t len = n ? strnlen(text, (size_t)n) : 0;
    char *t = alloc_text(len);
    memcpy(t, text ? text : "", len);
    t[len] = 0;
    return adopt(t);
}

int string_concat(int id, const char *text) {
    if (!valid(id) || !text) return id;
    char *old = texts[id];
    size_t la = strlen(old), lb = strlen(text);
    if (la + lb >= (size_t)INT_MAX) out_of_memory();
    bool overlaps = text >= old && text <= old + la;
    bool constant = id < static_boundary && in_constants(old);
    char *t;
    if (overlaps || constant) {
        t = alloc_text(la + lb);
        memcpy(t, old, la);
        memcpy(t + la, text, lb + 1);
        if (!constant) free(old);
    } else {
        t = (char *)realloc(old, la + lb + 1);
        if (!t) out_of_memory();
        memcpy(t + la, text, lb + 1);
    }
    texts[id] = t;
    return id;
}

int string_add(int a, int b) {
    const char *sa = string_get(a), *sb = string_get(b);
    size_t la = strlen(sa), lb = strlen(sb);
    char *t = alloc_text(la + lb);
    memcpy(t, sa, la);
    memcpy(t + la, sb, lb + 1);
    return adopt(t);
}

char *_string_ptoa(char *buf, unsigned v) {
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 7; i >= 0; i--, v >>= 4) buf[i] = digits[v & 15];
    buf[8] = 0;
    return buf;
}

int _string_utoa(char *buf, unsigned v) {
    char tmp[10];
    int n = 0;
    do tmp[n++] = (char)('0' + v % 10);
    while (v /= 10);
    for (int i = 0; i < n; i++) buf[i] = tmp[n - 1 - i];
    buf[n] = 0;
    return n;
}

int _string_ntoa(char *buf, int v) {
    if (v >= 0) return _string_utoa(buf, (unsigned)v);
    buf[0] = '-';
    return 1 + _string_utoa(buf + 1, 0u - (unsigned)v);
}

int string_ptoa(unsigned v) {
    char buf[9];
    return string_new(_string_ptoa(buf, v));
}

int string_itoa(int v) {
    char buf[12];
    _string_ntoa(buf, v);
    return string_new(buf);
}

int string_uitoa(unsigned v) {
    char buf[11];
    _string_utoa(buf, v);
    return string_new(buf);
}

int string_ftoa(float v) {
    // The longest "%f" text of a float is 47 characters (-FLT_MAX).
    char buf[64];
    snprintf(buf, sizeof buf, "%f", (double)v);
    trim_fraction(buf);
    return string_new(buf);
}

int string_comp(int a, int b) { return strcmp(string_get(a), string_get(b)); }

int string_casecmp(int a, int b) {
    if (!c_type_initialized) init_c_type();
    const uint8_t *s = (const uint8_t *)string_get(a);
    const uint8_t *t = (const uint8_t *)string_get(b);
    for (;; s++, t++) {
        int d = c_upper[*s] - c_upper[*t];
        if (d || !*s) return d;
    }
}

int string_char(int id, int pos) {
    const char *s = string_get(id);
    int len = (int)strlen(s);
    if (pos < 0) pos += len;
    if (pos < 0 || pos > len) return 0;
    return (signed char)s[pos];
}

int string_substr(int id, int pos, int n) {
    const char *s = string_get(id);
    int len = (int)strlen(s);
    if (pos < 0) pos += len;
    if (pos < 0 || pos >= len) return string_new("");
    if (n < 0) {
        long long m = (long long)len - pos + 1 + n;
        if (m <= 0) return string_new("");
        n = (int)m;
    }
    if (n > len - pos) n = len - pos;
    return string_newa(s + pos, n);
}

int string_find(int id, int needle, int start) {
    const char *s = string_get(id);
    const char *p = string_get(needle);
    int len = (int)strlen(s);
    if (start < 0) {
        start += len;
        if (start < 0) return -1;
    } else if (len <= start) {
        return -1;
    }
    if (!*p) return -1;
    const char *hit = strstr(s + start, p);
    return hit ? (int)(hit - s) : -1;
}

int string_ucase(int id) { return new_mapped(id, c_upper); }

int string_lcase(int id) { return new_mapped(id, c_lower); }

int string_strip(int id) {
    const char *s = string_get(id);
    const char *end = s + strlen(s);
    while (s < end && is_strip_blank(*s)) s++;
    while (end > s && is_strip_blank(end[-1])) end--;
    return string_newa(s, (int)(end - s));
}

int string_pad(int id, int width, int left_align) {
    const char *s = string_get(id);
    int len = (int)strlen(s);
    if (len >= width) return string_new(s);
    char *t = alloc_text((size_t)width);
    int gap = width - len;
    if (left_align) {
        memcpy(t, s, (size_t)len);
        memset(t + len, ' ', (size_t)gap);
    } else {
        memset(t, ' ', (size_t)gap);
        memcpy(t + gap, s, (size_t)len);
    }
    t[width] = 0;
    return adopt(t);
}

// Prints with "%f" (decimals -1) or "%.*f", puts `point` in place of the
// decimal point and `thousands` (0: none) between groups of three integer
// digits. The buffer is sized to the text, so any value and precision fit;
// precisions above 4096 print as 4096 (a double has no non-zero digit past
// the 1074th decimal).
int string_format(double v, int decimals, char point, char thousands) {
    if (decimals > 4096) decimals = 4096;
    int n = decimals == -1 ? snprintf(nullptr, 0, "%f", v)
                           : snprintf(nullptr, 0, "%.*f", decimals, v);
    if (n < 0) return string_new("");
    char *raw = alloc_text((size_t)n);
    if (decimals == -1)
        snprintf(raw, (size_t)n + 1, "%f", v);
    else
        snprintf(raw, (size_t)n + 1, "%.*f", decimals, v);
    if (decimals != 0 && point) {
        char *dot = strchr(raw, '.');
        if (dot) *dot = point;
    }

    int sign = raw[0] == '-' || raw[0] == '+';
    int digits = 0;
    while (raw[sign + digits] >= '0' && raw[sign + digits] <= '9') digits++;
    int separators = thousands && digits > 0 ? (digits - 1) / 3 : 0;
    if (!separators) return adopt(raw);

    char *t = alloc_text((size_t)n + separators);
    char *o = t;
    if (sign) *o++ = raw[0];
    for (int i = 0; i < digits; i++) {
        *o++ = raw[sign + i];
        int left = digits - 1 - i;
        if (left > 0 && left % 3 == 0) *o++ = thousands;
    }
    strcpy(o, raw + sign + digits);
    free(raw);
    return adopt(t);
}

void string_dump(void (*out)(const char *fmt, ...)) {
    if (!out) out = SDL_Log;
    out("[STRING] ---- Dumping MaxID=%d strings ----\n", capacity);
    int listed = 0;
    for (int id = 0; id < capacity; id++) {
        if (!texts[id]) continue;
        bool is_static = id < static_boundary;
        if (refs[id] > 0) {
            out("[STRING] %4d [%4d]%s: {%s}\n", id, refs[id], is_static ? " STATIC" : "",
                texts[id]);
            listed++;
        } else if (!is_static) {
            release(id);
        }
    }
    out("[STRING] ---- Dumping Used=%d End ----\n", listed);
}

int string_capacity(void) { return capacity; }

int string_static_boundary(void) { return static_boundary; }

int string_refcount(int id) { return valid(id) ? refs[id] : -1; }

int string_is_used(int id) {
    return (unsigned)id < (unsigned)capacity && (used[id >> 5] & bit(id)) ? 1 : 0;
}
