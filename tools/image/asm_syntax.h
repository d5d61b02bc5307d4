// The assembly text format's shared vocabulary, used alike by the assembler
// and the disassembler so the two cannot drift apart: mnemonic and modifier
// names (generated from the opcode definition), base-type names, and the
// literal syntax of numbers, strings, hex blobs and identifier names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orv {

// Lower-case mnemonic of a base code ("get_global", "sentence"), or null when
// the base code is not defined.
const char *asm_mnemonic(uint32_t base);
// Base code of a mnemonic (any case), or -1.
int asm_base_code(const std::string &name);
// Lower-case modifier suffix ("string"), or null for an undefined modifier.
const char *asm_modifier(uint32_t modifier);
// Modifier value of a suffix (any case), or -1.
int asm_modifier_value(const std::string &name);

// Base-type name as declarations write it ("SIGNED BYTE") for the scalar
// codes, "ARRAY", "STRUCT", "POINTER" and "NONE" for 0; null for invalid codes.
const char *asm_type_name(uint32_t code);
// Base-type code of a single-word name ("INT", "NONE", "SBYTE"...), or -1.
int asm_type_code(const std::string &name);

// "text" with C escapes (\n \t \r \\ \" \0 and \xHH for other bytes outside
// printable ASCII).
std::string asm_quote(const std::string &s);
// Reverses asm_quote on the text between the quotes; false on a bad escape.
bool asm_unquote(const std::string &body, std::string &out);

// Lower-case hex without separators, and back (false on odd length or bad digit).
std::string asm_hex(const uint8_t *data, size_t n);
bool asm_unhex(const std::string &hex, std::string &out);

// Integer literal: optional sign, decimal or 0x hex, within 32 bits (signed or
// unsigned range). Answers the 32-bit pattern.
std::optional<uint32_t> asm_parse_int(const std::string &text);
// Float literal (contains '.', 'e' or 'E'); answers the IEEE single bits.
std::optional<uint32_t> asm_parse_float(const std::string &text);
bool asm_is_float_literal(const std::string &text);

// True for names the assembler reads bare: a letter or '_' then letters,
// digits or '_', all upper case.
bool asm_is_plain_name(const std::string &name);
std::string asm_upper(std::string s);
std::string asm_lower(std::string s);

} // namespace orv
