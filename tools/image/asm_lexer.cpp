// Tokenizer (rules in asm_lexer.h).
#include "tools/image/asm_lexer.h"

#include <cctype>

#include "tools/image/asm_syntax.h"

namespace orv {

// Cuts a text into tokens on demand, with a single token of lookahead. Blanks and comments are
// skipped first, then the next character decides the token's kind. The current position and line
// number advance together, so tokens carry the line they start on. Line mode changes how newlines,
// dots and semicolons are treated. The first error is kept and moves the position to the end,
// after which scanning yields End tokens.
Lexer::Lexer(const std::string &text, int first_line, bool line_mode)
    : text_(text), line_(first_line), line_mode_(line_mode) {}

// The reference points at the one lookahead slot, so a later peek() that scans a new token
// overwrites it.
const Token &Lexer::peek() {
    if (!peeked_) {
        peek_ = scan();
        peeked_ = true;
    }
    return peek_;
}

Token Lexer::next() {
    if (peeked_) {
        peeked_ = false;
        return peek_;
    }
    return scan();
}

Token Lexer::fail(const std::string &message) {
    // The first message and its line are kept, since scan() calls this again on each later
    // request.
    if (error_.empty()) {
        error_ = message;
        error_line_ = line_;
    }
    at_ = text_.size();
    Token t;
    t.line = line_;
    t.pos = at_;
    return t;
}

void Lexer::skip_blanks() {
    while (at_ < text_.size()) {
        char c = text_[at_];
        bool comment = (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '/') ||
                       (c == ';' && line_mode_);
        // Stops in front of the newline, so the next round still counts it or leaves it for scan()
        // to report.
        if (comment) {
            while (at_ < text_.size() && text_[at_] != '\n') at_++;
        } else if (c == '\n') {
            if (line_mode_) return;
            line_++;
            at_++;
        } else if (isspace((unsigned char)c)) {
            at_++;
        } else {
            return;
        }
    }
}

static bool word_char(char c, bool dots) {
    return isalnum((unsigned char)c) || c == '_' || (dots && c == '.');
}

Token Lexer::scan() {
    if (!error_.empty()) return fail(error_);
    skip_blanks();
    Token t;
    t.line = line_;
    t.pos = at_;
    if (at_ >= text_.size()) return t;
    char c = text_[at_];
    // Reached only in line mode, since skip_blanks() consumes newlines otherwise. The token was
    // given its line before the increment, so it belongs to the line it ends.
    if (c == '\n') {
        t.kind = Tok::Newline;
        line_++;
        at_++;
        return t;
    }
    size_t start = at_;
    bool leading_dot_number = c == '.' && at_ + 1 < text_.size() && isdigit((unsigned char)text_[at_ + 1]);
    if (isdigit((unsigned char)c) || leading_dot_number) {
        at_++;
        while (at_ < text_.size()) {
            char d = text_[at_];
            char prev = text_[at_ - 1];
            // Lets "1e-5" be one number. Hex digits are excluded because 'e' is a digit there:
            // "0x1e-5" gives "0x1e", "-" and "5".
            bool exponent_sign = (d == '-' || d == '+') && (prev == 'e' || prev == 'E') &&
                                 !(text_.size() > start + 1 && text_[start + 1] == 'x');
            if (!(isalnum((unsigned char)d) || d == '.' || d == '_' || exponent_sign)) break;
            at_++;
        }
        t.kind = Tok::Number;
        t.text = text_.substr(start, at_ - start);
        return t;
    }
    // A leading dot needs a letter after it, as in ".globals" or the ".x" of "argv[3].x". A dot
    // before a digit was already taken as a number.
    bool starts_word = isalpha((unsigned char)c) || c == '_' ||
                       (line_mode_ && c == '.' && at_ + 1 < text_.size() &&
                        isalpha((unsigned char)text_[at_ + 1]));
    if (starts_word) {
        while (at_ < text_.size() && word_char(text_[at_], line_mode_)) at_++;
        t.kind = Tok::Word;
        t.text = text_.substr(start, at_ - start);
        return t;
    }
    if (c == '"') {
        at_++;
        size_t body = at_;
        while (at_ < text_.size() && text_[at_] != '"' && text_[at_] != '\n') {
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // string. The position may end up one past the text, which the >= test below covers.
            if (text_[at_] == '\\') at_++;
            at_++;
        }
        if (at_ >= text_.size() || text_[at_] != '"') return fail("unterminated string");
        std::string value;
        if (!asm_unquote(text_.substr(body, at_ - body), value)) return fail("bad escape in string");
        at_++;
        t.kind = Tok::String;
        t.text = value;
        return t;
    }
    if (isprint((unsigned char)c)) {
        at_++;
        t.kind = Tok::Punct;
        t.text = std::string(1, c);
        return t;
    }
    return fail("unexpected character");
}

} // namespace orv
