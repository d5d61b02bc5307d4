// The language's lexer (see lang_lexer.h).
#include "tools/lang/lang_lexer.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unordered_set>

namespace orv::lang {

namespace {

// Turns source text into a flat list of tokens in a single left-to-right pass. The main loop skips
// blanks and comments, records the position, then picks a reader by the next character: word,
// number, string or punctuation. The readers share one cursor and move it through a common step
// that also keeps line and column, so a token's position is where it starts. A reader that rejects
// its input turns the token into a Bad one holding the reason, and the loop carries on from
// wherever the cursor stopped.
const char *const KEYWORDS[] = {
    "import", "embed", "const", "type",   "local", "public", "process", "function", "if",   "else",
    "while",  "for",   "loop",   "clone",   "switch", "case",  "default", "break",    "continue",
    "return", "frame", "debug", "sizeof", "on",     "true",  "false",   "int",      "dword", "short",
    "word",   "byte",  "sbyte",  "char",  "float", "string",
};

// Longest first, so that "<<=" wins over "<<" and "<".
const char *const PUNCTS[] = {
    "<<=", ">>=", "..", "&&", "||", "==", "!=", "<=", ">=", "<<", ">>", "+=", "-=", "*=", "/=",
    "%=",  "&=",  "|=", "^=", "++", "--", "(",  ")",  "{",  "}",  "[",  "]",  ";",  ",",  ".",
    "=",   "+",   "-",  "*",  "/",  "%",  "&",  "|",  "^",  "~",  "!",  "<",  ">",  ":",  "?",
};

bool name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a non-digit, including the '\0' that peek gives past the end, so callers test the
// sign instead of checking bounds.
int hex_value(char c) {
    if (digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class Lexer {
public:
    explicit Lexer(const std::string &s) : s_(s) {}

    // Call it once per Lexer: the cursor is not rewound, so a second call would return just the
    // End token.
    std::vector<Token> run() {
        std::vector<Token> out;
        for (;;) {
            skip_blanks();
            Token t;
            t.pos = pos_;
            if (at_ >= s_.size()) {
                out.push_back(t);
                return out;
            }
            char c = s_[at_];
            // Every reader must consume at least one character, or this loop would not end. The
            // look past a '.' sends ".5" to number, while ".." and ".x" go to punct.
            if (name_start(c)) word(t);
            else if (digit(c) || (c == '.' && at_ + 1 < s_.size() && digit(s_[at_ + 1]))) number(t);
            else if (c == '"') string(t);
            else punct(t);
            out.push_back(t);
        }
    }

private:
    // Needs at_ to be inside the text. All cursor movement goes through here, since changing at_
    // directly would leave pos_ behind. Columns count bytes, so a tab is one column.
    void advance() {
        if (s_[at_] == '\n') {
            pos_.line++;
            pos_.column = 1;
        } else {
            pos_.column++;
        }
        at_++;
    }

    void skip_blanks() {
        while (at_ < s_.size()) {
            char c = s_[at_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                advance();
            } else if (c == '#' || (c == '/' && peek(1) == '/')) {
                while (at_ < s_.size() && s_[at_] != '\n') advance();
            } else if (c == '/' && peek(1) == '*') {
                advance();
                advance();
                while (at_ < s_.size() && !(s_[at_] == '*' && peek(1) == '/')) advance();
                if (at_ < s_.size()) {
                    advance();
                    advance();
                }
            } else {
                return;
            }
        }
    }

    // Gives '\0' past the end, which is no digit, letter or punctuation, so lookahead needs no
    // bounds check of its own.
    char peek(size_t n) const { return at_ + n < s_.size() ? s_[at_ + n] : '\0'; }

    void word(Token &t) {
        size_t start = at_;
        while (at_ < s_.size() && name_char(s_[at_])) advance();
        t.text = s_.substr(start, at_ - start);
        t.kind = is_keyword(t.text) ? Tok::Keyword : Tok::Name;
    }

    void number(Token &t) {
        size_t start = at_;
        if (s_[at_] == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
            advance();
            advance();
            uint64_t v = 0;
            bool any = false, big = false;
            while (at_ < s_.size() && hex_value(s_[at_]) >= 0) {
                v = v * 16 + hex_value(s_[at_]);
                // Sticky, because v can wrap on a long run of digits and look small again.
                // 0xFFFFFFFF still passes and is stored as 4294967295, not -1.
                big = big || v > 0xFFFFFFFFull;
                any = true;
                advance();
            }
            t.text = s_.substr(start, at_ - start);
            if (!any || big) return bad(t, !any ? "a hexadecimal number needs digits after 0x"
                                                  : "this number does not fit in 32 bits");
            t.kind = Tok::Int;
            t.ivalue = (int64_t)v;
            return trailing(t);
        }
        bool is_float = false;
        while (at_ < s_.size() && digit(s_[at_])) advance();
        // A dot joins the number if a digit follows, or if neither another dot nor a name does. So
        // "1.5" and "1." are floats, but "1..5" gives 1, "..", 5 and "1.x" gives 1, ".", x.
        if (at_ < s_.size() && s_[at_] == '.' && digit(peek(1))) {
            is_float = true;
            advance();
            while (at_ < s_.size() && digit(s_[at_])) advance();
        } else if (at_ < s_.size() && s_[at_] == '.' && peek(1) != '.' && !name_start(peek(1))) {
            is_float = true; // "1." is 1.0
            advance();
        }
        // The exponent is taken only when a digit follows it, directly or after a sign. In "1e"
        // the 'e' is left behind, and trailing then rejects the token.
        if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E') &&
            (digit(peek(1)) || ((peek(1) == '-' || peek(1) == '+') && digit(peek(2))))) {
            is_float = true;
            advance();
            if (s_[at_] == '-' || s_[at_] == '+') advance();
            while (at_ < s_.size() && digit(s_[at_])) advance();
        }
        t.text = s_.substr(start, at_ - start);
        if (is_float) {
            t.kind = Tok::Float;
            t.fvalue = strtod(t.text.c_str(), nullptr);
        } else {
            uint64_t v = 0;
            for (char c : t.text) {
                v = v * 10 + (c - '0');
                // Checked after every digit, so v stays far below the 64-bit limit however long
                // the number is.
                if (v > 0xFFFFFFFFull) return bad(t, "this number does not fit in 32 bits");
            }
            t.kind = Tok::Int;
            t.ivalue = (int64_t)v;
        }
        trailing(t);
    }

    // "12abc" is one bad token, not a number and a name.
    void trailing(Token &t) {
        if (at_ < s_.size() && name_char(s_[at_])) {
            while (at_ < s_.size() && name_char(s_[at_])) advance();
            bad(t, "a number must not run into letters");
        }
    }

    void string(Token &t) {
        advance();
        std::string v;
        while (at_ < s_.size() && s_[at_] != '"') {
            char c = s_[at_];
            // The newline is left unread, so lexing resumes there and the next line is read
            // normally.
            if (c == '\n') return bad(t, "this string is not closed before the end of the line");
            if (c == '\\') {
                advance();
                char e = peek(0);
                switch (e) {
                case 'n': v += '\n'; break;
                case 't': v += '\t'; break;
                case 'r': v += '\r'; break;
                case '0': v += '\0'; break;
                case '\\': v += '\\'; break;
                case '"': v += '"'; break;
                case 'x': {
                    int h = hex_value(peek(1)), l = hex_value(peek(2));
                    if (h < 0 || l < 0) return bad(t, "\\x needs two hexadecimal digits");
                    // These two steps stop on the second hex digit, and the shared advance after
                    // the switch passes it. For "\x41", h is 4 and l is 1, giving 65, 'A'.
                    advance();
                    advance();
                    v += (char)(h * 16 + l);
                    break;
                }
                default:
                    return bad(t, "unknown escape in a string (use \\n \\t \\r \\\\ \\\" \\0 or \\xHH)");
                }
                advance();
                continue;
            }
            v += c;
            advance();
        }
        if (at_ >= s_.size()) return bad(t, "this string is not closed");
        advance();
        t.kind = Tok::String;
        // The contents are unescaped and without quotes. They may hold zero bytes from \0 or \x00,
        // so use the string's length rather than c_str().
        t.text = v;
    }

    void punct(Token &t) {
        for (const char *p : PUNCTS) {
            if (p[0] != s_[at_]) continue;
            // Works out a length of 1 to 3, so a longer entry in PUNCTS would not match. Near the
            // end of the text, compare sees a shorter piece and fails cleanly.
            size_t n = p[1] ? p[2] ? 3 : 2 : 1;
            if (s_.compare(at_, n, p) == 0) {
                for (size_t i = 0; i < n; i++) advance();
                t.kind = Tok::Punct;
                t.text = p;
                return;
            }
        }
        unsigned char c = (unsigned char)s_[at_];
        // Steps over the one rejected byte so that the loop moves on. A multi-byte UTF-8 character
        // outside strings and comments therefore gives one Bad token per byte.
        advance();
        t.text = c >= 32 && c < 127 ? std::string("'") + (char)c + "'" : "this character";
        bad(t, t.text + " cannot start a token");
    }

    // Replaces any kind and text already set but keeps pos, so trailing can still reject a
    // finished number.
    void bad(Token &t, const std::string &reason) {
        t.kind = Tok::Bad;
        t.text = reason;
    }

    // A reference, not a copy: the source must outlive the Lexer, as it does in lex.
    const std::string &s_;
    size_t at_ = 0;
    Pos pos_;
};

} // namespace

bool is_keyword(const std::string &word) {
    // Built once, on the first call. Matching is exact and case-sensitive, so "If" is a plain
    // name.
    static const std::unordered_set<std::string> words(std::begin(KEYWORDS), std::end(KEYWORDS));
    return words.count(word) != 0;
}

std::vector<Token> lex(const std::string &source) { return Lexer(source).run(); }

} // namespace orv::lang
