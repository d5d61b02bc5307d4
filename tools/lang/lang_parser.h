// The parser: tokens to a syntax tree (grammar in docs/language.md).
//
// A syntax error is reported and the parser skips to the end of the
// statement or declaration, so one run reports several errors (up to the
// diagnostics' limit). Nesting deeper than MAX_DEPTH is an error, so no input
// can exhaust the native stack.
#pragma once

#include "tools/lang/lang_ast.h"
#include "tools/lang/lang_diag.h"

namespace orv::lang {

constexpr int MAX_DEPTH = 200;

// The program's top-level declarations and routines, in source order.
std::vector<NodeP> parse(const std::vector<Token> &tokens, Diagnostics &diags);

} // namespace orv::lang
