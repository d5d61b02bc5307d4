// The reference of everything a program can use, made from the registry's
// module tables, the module descriptions (modules/docs.h) and the
// instruction table (core/opcodes.h): one Markdown page per module and one
// for the instruction set (docs/reference/), and the plain listings of
// `orvasm --list-functions` and `orvasm --list-instructions`.
#pragma once

#include <map>
#include <string>

namespace orv {

// File name (e.g. "mod_map.md", "instructions.md", "README.md") -> page.
std::map<std::string, std::string> reference_pages();

// Plain listings; false for an unknown module (a message is printed).
bool list_functions(std::string &out, const std::string &module);
std::string list_instructions();

// Every function, variable and doc row matched: the problems, one a line
// ("" when there is none).
std::string reference_gaps();

} // namespace orv
