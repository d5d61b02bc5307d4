// mod_string native functions: thin wrappers over the string pool.
//
// Guarantees: every string parameter is released exactly once, after the
// result has been built; every string result carries one reference; an id
// that holds no string behaves as an empty text and never reaches the pool's
// unchecked accessors.
#include "modules/mod_string/mod_string.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/c_type.h"
#include "core/string_pool.h"
#include "modules/native_args.h"

const char *modstring_text(int id) {
    if (id < 0 || id >= string_capacity() || !string_is_used(id)) return nullptr;
    return string_get(id);
}

int modstring_result(int id) {
    string_use(id);
    return id;
}

namespace {

// Applies a pool operation that builds a new string from `id`; an id without
// text gives an empty string. Releases `id` afterwards.
template <class Op>
int transform(int id, Op op) {
    int result = modstring_text(id) ? op(id) : string_new("");
    string_discard(id);
    return modstring_result(result);
}

// Reads the text of a parameter (empty when it holds no string), applies
// `read` to it and releases the parameter.
template <class Read>
int inspect(int id, Read read) {
    const char *text = modstring_text(id);
    int result = read(text ? text : "");
    string_discard(id);
    return result;
}

// Case-insensitive comparison of plain texts, as string_casecmp compares ids.
int text_casecmp(const char *a, const char *b) {
    for (;; a++, b++) {
        int ca = TOUPPER(*a), cb = TOUPPER(*b);
        if (ca != cb || !ca) return ca - cb;
    }
}

}  // namespace

int modstring_strlen(Instance *, int *params) {
    return inspect(params[0], [](const char *t) { return (int)strlen(t); });
}

int modstring_ucase(Instance *, int *params) {
    return transform(params[0], string_ucase);
}

int modstring_lcase(Instance *, int *params) {
    return transform(params[0], string_lcase);
}

int modstring_strcasecmp(Instance *, int *params) {
    int a = params[0], b = params[1];
    const char *ta = modstring_text(a), *tb = modstring_text(b);
    int result = (ta && tb) ? string_casecmp(a, b) : text_casecmp(ta ? ta : "", tb ? tb : "");
    string_discard(a);
    string_discard(b);
    return result;
}

// (s, start, n): a negative n drops n - 1 characters from the end, so -1
// still means "up to the end" after the pool's own -1 convention.
int modstring_substr(Instance *, int *params) {
    int start = params[1], n = params[2];
    int m = n >= 0 ? n : (n == INT32_MIN ? n : n - 1);
    return transform(params[0], [=](int id) { return string_substr(id, start, m); });
}

int modstring_substr_to_end(Instance *, int *params) {
    int start = params[1];
    return transform(params[0], [=](int id) { return string_substr(id, start, -1); });
}

static int find_from(int id, int needle, int start) {
    int result = (modstring_text(id) && modstring_text(needle)) ? string_find(id, needle, start) : -1;
    string_discard(id);
    string_discard(needle);
    return result;
}

int modstring_find(Instance *, int *params) {
    return find_from(params[0], params[1], 0);
}

int modstring_find_from(Instance *, int *params) {
    return find_from(params[0], params[1], params[2]);
}

int modstring_lpad(Instance *, int *params) {
    int width = params[1];
    return transform(params[0], [=](int id) { return string_pad(id, width, 0); });
}

int modstring_rpad(Instance *, int *params) {
    int width = params[1];
    return transform(params[0], [=](int id) { return string_pad(id, width, 1); });
}

int modstring_itoa(Instance *, int *params) {
    return modstring_result(string_itoa(params[0]));
}

int modstring_ftoa(Instance *, int *params) {
    return modstring_result(string_ftoa(float_from_bits(params[0])));
}

int modstring_atoi(Instance *, int *params) {
    // strtol instead of atoi: out-of-range texts wrap instead of being undefined.
    return inspect(params[0], [](const char *t) { return (int)(long)strtol(t, nullptr, 10); });
}

int modstring_atof(Instance *, int *params) {
    return inspect(params[0], [](const char *t) { return float_to_bits((float)strtod(t, nullptr)); });
}

int modstring_asc(Instance *, int *params) {
    return inspect(params[0], [](const char *t) { return (int)(unsigned char)t[0]; });
}

int modstring_chr(Instance *, int *params) {
    char text[2] = {(char)(params[0] & 0xFF), 0};
    return modstring_result(string_new(text));
}

int modstring_trim(Instance *, int *params) {
    return transform(params[0], string_strip);
}

int modstring_strrev(Instance *, int *params) {
    int id = params[0];
    const char *text = modstring_text(id);
    std::string reversed = text ? text : "";
    std::reverse(reversed.begin(), reversed.end());
    int result = string_new(reversed.c_str());
    string_discard(id);
    return modstring_result(result);
}

int modstring_format_int(Instance *, int *params) {
    return modstring_result(string_format(params[0], 0, '.', ','));
}

int modstring_format_float(Instance *, int *params) {
    return modstring_result(string_format(float_from_bits(params[0]), -1, '.', ','));
}

int modstring_format_decimals(Instance *, int *params) {
    return modstring_result(string_format(float_from_bits(params[0]), params[1], '.', ','));
}

const ExportedFunction mod_string_exported_functions[] = {
    {"STRLEN", "S", 1, modstring_strlen},
    {"LEN", "S", 1, modstring_strlen},
    {"UCASE", "S", 16, modstring_ucase},
    {"LCASE", "S", 16, modstring_lcase},
    {"STRCASECMP", "SS", 1, modstring_strcasecmp},
    {"SUBSTR", "SII", 16, modstring_substr},
    {"SUBSTR", "SI", 16, modstring_substr_to_end},
    {"FIND", "SS", 1, modstring_find},
    {"FIND", "SSI", 1, modstring_find_from},
    {"LPAD", "SI", 16, modstring_lpad},
    {"RPAD", "SI", 16, modstring_rpad},
    {"ITOA", "I", 16, modstring_itoa},
    {"FTOA", "F", 16, modstring_ftoa},
    {"ATOI", "S", 1, modstring_atoi},
    {"ATOF", "S", 9, modstring_atof},
    {"ASC", "S", 6, modstring_asc},
    {"CHR", "I", 16, modstring_chr},
    {"TRIM", "S", 16, modstring_trim},
    {"STRREV", "S", 16, modstring_strrev},
    {"FORMAT", "I", 16, modstring_format_int},
    {"FORMAT", "F", 16, modstring_format_float},
    {"FORMAT", "FI", 16, modstring_format_decimals},
    {nullptr, nullptr, 0, nullptr},
};
