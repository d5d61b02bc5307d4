// Tokens of the Orvane language (docs/language.md, "Lexical structure").
//
// The lexer never fails: a character it cannot read becomes a Bad token
// carrying a one-sentence reason, which the parser reports at its position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::lang {

enum class Tok { Name, Keyword, Int, Float, String, Punct, Bad, End };

struct Pos {
    int line = 1, column = 1;
};

struct Token {
    Tok kind = Tok::End;
    std::string text;     // name, keyword, punctuation, string contents or reason
    int64_t ivalue = 0;
    double fvalue = 0;
    Pos pos;
};

// All tokens of `source`, ending with one End token.
std::vector<Token> lex(const std::string &source);

bool is_keyword(const std::string &word);

} // namespace orv::lang
