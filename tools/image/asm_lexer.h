// Tokenizer of assembly lines and declaration texts.
//
// Words are letters, digits and '_' (in line mode also '.', so "add.string",
// "mouse.x" and directives like ".globals" are one word); numbers start with
// a digit (a leading '-' is a separate punctuation token); strings are
// double-quoted with the escapes of asm_quote. `//` starts a comment; in line
// mode `;` does too, while in declaration texts it ends a declaration.
#pragma once

#include <string>

namespace orv {

enum class Tok { End, Word, Number, String, Punct, Newline };

struct Token {
    Tok kind = Tok::End;
    std::string text;   // String: the unescaped value
    int line = 0;
    size_t pos = 0;     // byte position of the token in the text
};

class Lexer {
public:
    // `line_mode`: dotted words, ';' comments and Newline tokens.
    Lexer(const std::string &text, int first_line, bool line_mode);
    Token next();
    const Token &peek();
    // Set when a token could not be read (unterminated string, bad escape,
    // stray character); next() then answers End.
    bool failed() const { return !error_.empty(); }
    const std::string &error() const { return error_; }
    int error_line() const { return error_line_; }
    const std::string &text() const { return text_; }

private:
    Token scan();
    void skip_blanks();
    Token fail(const std::string &message);

    std::string text_;
    size_t at_ = 0;
    int line_;
    bool line_mode_;
    bool peeked_ = false;
    Token peek_;
    std::string error_;
    int error_line_ = 0;
};

} // namespace orv
