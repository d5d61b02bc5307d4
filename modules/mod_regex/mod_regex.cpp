// mod_regex: regular expressions through TRE.
//
// Matching walks a text from left to right; each search starts where the
// previous match ended and sees the rest of the text as a text of its own.
// An empty match right where the previous match ended is skipped by one
// character, so every walk ends and consumes the whole text.
#include "modules/mod_regex/mod_regex.h"

#include <tre/tre.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixup.h"
#include "modules/native_args.h"

DlVarFixup mod_regex_globals_fixup[] = {
    {"regex_reg", 0, -1, -1},
    {nullptr, 0, 0, 0},
};

namespace {

constexpr int REGEX_MATCHES = 16;  // entries of regex_reg
constexpr int FLAGS_SEARCH = REG_EXTENDED | REG_ICASE;
constexpr int FLAGS_REPLACE = REG_EXTENDED;
constexpr int FLAGS_LITERAL = REG_LITERAL;

class Pattern {
public:
    Pattern(const char *pattern, int flags) : ok_(tre_regcomp(&re_, pattern, flags) == REG_OK) {}
    ~Pattern() {
        if (ok_) tre_regfree(&re_);
    }
    Pattern(const Pattern &) = delete;
    Pattern &operator=(const Pattern &) = delete;
    bool ok() const { return ok_; }
    const regex_t *re() const { return &re_; }

private:
    regex_t re_;
    bool ok_;
};

class MatchCursor {
public:
    MatchCursor(const Pattern &p, std::string_view text) : re_(p.re()), text_(text) {}

    // The next match [so, eo) in absolute offsets; false when there is none.
    bool next(size_t *so, size_t *eo) {
        while (pos_ <= text_.size()) {
            regmatch_t m;
            if (tre_regexec(re_, text_.data() + pos_, 1, &m, 0) != REG_OK) return false;
            const size_t s = pos_ + (size_t)m.rm_so, e = pos_ + (size_t)m.rm_eo;
            if (s == e && s == last_end_) {
                pos_ = s + 1;
                continue;
            }
            pos_ = last_end_ = e;
            *so = s;
            *eo = e;
            return true;
        }
        return false;
    }
    bool at_end() const { return pos_ >= text_.size(); }

private:
    const regex_t *re_;
    std::string_view text_;
    size_t pos_ = 0;
    size_t last_end_ = SIZE_MAX;
};


// Stores a new string in a string variable, releasing the one it held.
void store_string(uint8_t *slot, std::string_view text) {
    const int old = mem_load<int32_t>(slot);
    const int id = string_result(text);
    memcpy(slot, &id, 4);
    string_discard(old);
}

uint8_t *regex_reg(int *entries) {
    const DlVarFixup &fx = mod_regex_globals_fixup[0];
    *entries = fx.elements < REGEX_MATCHES ? fx.elements : REGEX_MATCHES;
    if (fx.size != 4 || *entries <= 0) return nullptr;
    return fixup_global_bytes(fx, (uint32_t)*entries * 4);
}

// Every match of `pattern` in `text` replaced by `with`; an empty string when
// the pattern does not compile.
int replace_all(int pattern_id, int text_id, int with_id, int flags) {
    StringArg pattern(pattern_id), text(text_id), with(with_id);
    const Pattern p(pattern.text(), flags);
    if (!p.ok()) return string_result("");
    const std::string_view in = text.text();
    MatchCursor cursor(p, in);
    std::string out;
    size_t piece = 0, so, eo;
    while (cursor.next(&so, &eo)) {
        out.append(in.substr(piece, so - piece));
        out.append(with.text());
        piece = eo;
    }
    out.append(in.substr(piece));
    return string_result(out);
}

}  // namespace

int modregex_regex(Instance *, int *params) {
    StringArg pattern(params[0]), text(params[1]);
    const Pattern p(pattern.text(), FLAGS_SEARCH);
    if (!p.ok()) return -1;
    const std::string_view in = text.text();
    int entries;
    uint8_t *reg = regex_reg(&entries);
    MatchCursor cursor(p, in);
    int first = -1;
    size_t so, eo;
    for (int i = 0; i < REGEX_MATCHES && cursor.next(&so, &eo); i++) {
        if (first < 0) first = (int)so;
        if (reg && i < entries) store_string(reg + 4 * i, in.substr(so, eo - so));
        if (cursor.at_end()) break;
    }
    return first;
}

int modregex_regex_replace(Instance *, int *params) {
    return replace_all(params[0], params[1], params[2], FLAGS_REPLACE);
}

int modregex_string_replace(Instance *, int *params) {
    return replace_all(params[0], params[1], params[2], FLAGS_LITERAL);
}

// SPLIT(pattern, text, array, max): at most `max` pieces; each stored piece
// replaces (and releases) the string its element held.
int modregex_split(Instance *, int *params) {
    StringArg pattern(params[0]), text(params[1]);
    const int max = params[3];
    const Pattern p(pattern.text(), FLAGS_REPLACE);
    if (!p.ok() || max <= 0) return 0;
    const std::string_view in = text.text();
    std::vector<std::string_view> pieces;
    MatchCursor cursor(p, in);
    size_t piece = 0, so, eo;
    while ((int)pieces.size() < max) {
        if (!cursor.next(&so, &eo)) {
            pieces.push_back(in.substr(piece));
            break;
        }
        pieces.push_back(in.substr(piece, so - piece));
        piece = eo;
    }
    uint8_t *array = vmarg_range(params[2], (int64_t)pieces.size() * 4);
    if (!array) return 0;
    for (size_t i = 0; i < pieces.size(); i++) store_string(array + 4 * i, pieces[i]);
    return (int)pieces.size();
}

int modregex_join(Instance *, int *params) {
    StringArg separator(params[0]);
    const int count = params[2];
    const uint8_t *array = count > 0 ? vmarg_range(params[1], (int64_t)count * 4) : nullptr;
    std::string out;
    for (int i = 0; array && i < count; i++) {
        if (i) out.append(separator.text());
        out.append(vmarg_text(mem_load<int32_t>(array + 4 * i)));
    }
    return string_result(out);
}

const ExportedFunction mod_regex_exported_functions[] = {
    {"REGEX", "SS", 1, modregex_regex},
    {"REGEX_REPLACE", "SSS", 16, modregex_regex_replace},
    {"STRING_REPLACE", "SSS", 16, modregex_string_replace},
    {"SPLIT", "SSPI", 1, modregex_split},
    {"JOIN", "SPI", 16, modregex_join},
    {nullptr, nullptr, 0, nullptr},
};
