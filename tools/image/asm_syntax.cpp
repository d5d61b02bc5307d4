// Shared vocabulary of the assembly format (see asm_syntax.h).
#include "tools/image/asm_syntax.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "core/dcb.h"
#include "core/opcodes.h"

namespace orv {

// Translates between the codes an image stores and the words and literals of assembly text. Names
// are looked up in both directions from one source per kind: the opcode table, lower-cased once,
// for mnemonics and TYPE_NAMES for types. The literal helpers are built as writer and reader
// pairs, so what asm_quote or asm_hex produces reads back to the same bytes. No function here
// prints a message; failure shows in the return value (null, -1, false or nullopt) and the caller
// words the error.
std::string asm_upper(std::string s) {
    for (char &c : s) c = (char)toupper((unsigned char)c);
    return s;
}

std::string asm_lower(std::string s) {
    for (char &c : s) c = (char)tolower((unsigned char)c);
    return s;
}

namespace {

// Indexed by base code. A code without a name keeps an empty string, which asm_base_code skips
// when it builds its map.
struct MnemonicNames {
    std::string names[256];
    MnemonicNames() {
        for (int i = 0; i < 256; i++)
            if (opcode_info[i].name) names[i] = asm_lower(opcode_info[i].name);
    }
};

// Built on the first call and kept until the program ends, so the c_str() pointers that
// asm_mnemonic hands out stay valid.
const MnemonicNames &mnemonic_names() {
    static const MnemonicNames table;
    return table;
}

struct TypeName {
    uint32_t code;
    const char *name;   // as printed
    const char *word;   // one-word form the type parser accepts
};

// The two forms differ only for TYPE_SBYTE: it prints as two words, but a reader that matches one
// token needs SBYTE.
const TypeName TYPE_NAMES[] = {
    {TYPE_UNDEFINED, "NONE", "NONE"},   {TYPE_INT, "INT", "INT"},
    {TYPE_DWORD, "DWORD", "DWORD"},     {TYPE_SHORT, "SHORT", "SHORT"},
    {TYPE_WORD, "WORD", "WORD"},        {TYPE_SBYTE, "SIGNED BYTE", "SBYTE"},
    {TYPE_BYTE, "BYTE", "BYTE"},        {TYPE_CHAR, "CHAR", "CHAR"},
    {TYPE_FLOAT, "FLOAT", "FLOAT"},     {TYPE_STRING, "STRING", "STRING"},
    {TYPE_ARRAY, "ARRAY", "ARRAY"},     {TYPE_STRUCT, "STRUCT", "STRUCT"},
    {TYPE_POINTER, "POINTER", "POINTER"},
};

// Answers 0..15, or -1 for other characters. asm_parse_int uses it for decimal too and refuses
// digits that are not below its base.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = (char)tolower((unsigned char)c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

const char *asm_mnemonic(uint32_t base) {
    if (base > 255 || !opcode_info[base].name) return nullptr;
    return mnemonic_names().names[base].c_str();
}

int asm_base_code(const std::string &name) {
    static const std::unordered_map<std::string, int> codes = [] {
        std::unordered_map<std::string, int> m;
        const MnemonicNames &t = mnemonic_names();
        for (int i = 255; i >= 0; i--) // the lowest code wins, as a scan would find it
            if (!t.names[i].empty()) m[t.names[i]] = i;
        return m;
    }();
    auto it = codes.find(asm_lower(name));
    return it == codes.end() ? -1 : it->second;
}

const char *asm_modifier(uint32_t modifier) {
    static std::string names[16];
    // Only bits 8 to 11 may be set, which also keeps the index below within the 16 slots: 0x300
    // uses slot 3.
    if (modifier & ~0xF00u) return nullptr;
    const char *n = modifier_name(modifier);
    if (!n) return nullptr;
    std::string &slot = names[modifier >> 8];
    // A slot is filled once and not changed again, so pointers returned earlier remain usable.
    if (slot.empty()) slot = asm_lower(n);
    return slot.c_str();
}

int asm_modifier_value(const std::string &name) {
    // Tries the sixteen possible values from the lowest up; undefined ones answer null and are
    // passed over.
    for (uint32_t m = 0; m <= 0xF00; m += 0x100) {
        const char *n = asm_modifier(m);
        if (n && asm_lower(name) == n) return (int)m;
    }
    return -1;
}

const char *asm_type_name(uint32_t code) {
    for (const TypeName &t : TYPE_NAMES)
        if (t.code == code) return t.name;
    return nullptr;
}

// Matches the one-word forms only: "sbyte" is found, "SIGNED BYTE" is not.
int asm_type_code(const std::string &name) {
    std::string up = asm_upper(name);
    for (const TypeName &t : TYPE_NAMES)
        if (up == t.word) return (int)t.code;
    return -1;
}

std::string asm_quote(const std::string &s) {
    std::string out = "\"";
    // Read as unsigned, so bytes from 0x80 up fail the printable test as 128..255 and come out as
    // exactly two hex digits.
    for (unsigned char c : s) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default:
            if (c >= 0x20 && c < 0x7F) {
                out += (char)c;
            } else {
                char buf[8];
                snprintf(buf, sizeof buf, "\\x%02x", c);
                out += buf;
            }
        }
    }
    return out + "\"";
}

bool asm_unquote(const std::string &body, std::string &out) {
    out.clear();
    for (size_t i = 0; i < body.size(); i++) {
        char c = body[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash at the very end has nothing to escape.
        if (++i >= body.size()) return false;
        switch (body[i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '0': out += '\0'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'x': {
            // Takes exactly two digits, so \x41B gives 'A' followed by a plain 'B'. A digit
            // missing at the end counts as -1 and is refused.
            int h = i + 1 < body.size() ? hex_digit(body[i + 1]) : -1;
            int l = i + 2 < body.size() ? hex_digit(body[i + 2]) : -1;
            if (h < 0 || l < 0) return false;
            out += (char)(h * 16 + l);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

std::string asm_hex(const uint8_t *data, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; i++) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

bool asm_unhex(const std::string &hex, std::string &out) {
    if (hex.size() % 2) return false;
    // An odd length leaves `out` untouched; a bad digit leaves the pairs decoded before it.
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int h = hex_digit(hex[i]), l = hex_digit(hex[i + 1]);
        if (h < 0 || l < 0) return false;
        out += (char)(h * 16 + l);
    }
    return true;
}

std::optional<uint32_t> asm_parse_int(const std::string &text) {
    if (text.empty()) return std::nullopt;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    // A digit must follow the optional sign, so "-", ".5" and "x10" are refused.
    if (i >= text.size() || !isdigit((unsigned char)text[i])) return std::nullopt;
    int base = 10;
    if (text.size() > i + 1 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
        if (i >= text.size()) return std::nullopt;
    }
    uint64_t v = 0;
    for (; i < text.size(); i++) {
        int d = hex_digit(text[i]);
        if (d < 0 || d >= base) return std::nullopt;
        v = v * base + d;
        // Checked after each digit, so v fits 32 bits before the next multiplication and the
        // 64-bit product cannot wrap, however long the text.
        if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    if (negative) {
        // The lowest value is -2147483648, which answers 0x80000000; -1 answers 0xFFFFFFFF.
        if (v > 0x80000000ull) return std::nullopt;
        return (uint32_t)(0 - (uint32_t)v);
    }
    return (uint32_t)v;
}

bool asm_is_float_literal(const std::string &text) {
    // Tested first because 0x1E contains an 'E' and is still an integer.
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return false;
    return text.find_first_of(".eE") != std::string::npos;
}

std::optional<uint32_t> asm_parse_float(const std::string &text) {
    if (!asm_is_float_literal(text)) return std::nullopt;
    errno = 0;
    char *end = nullptr;
    float f = strtof(text.c_str(), &end);
    // The whole text must be consumed: "1.5x" stops at the 'x' and is refused.
    if (!end || *end || end == text.c_str()) return std::nullopt;
    uint32_t bits;
    // Copies the representation, not the value: 1.0 answers 0x3F800000.
    memcpy(&bits, &f, 4);
    return bits;
}

bool asm_is_plain_name(const std::string &name) {
    if (name.empty()) return false;
    if (!isalpha((unsigned char)name[0]) && name[0] != '_') return false;
    // Starts again at the first character, so a lower-case letter that passed isalpha above is
    // refused here.
    for (char c : name)
        if (!(isupper((unsigned char)c) || isdigit((unsigned char)c) || c == '_')) return false;
    return true;
}

} // namespace orv
