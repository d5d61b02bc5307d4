// The instruction set, defined once.
//
// An instruction is one 32-bit opcode word (bits 0-7 base code, bits 8-11 type
// modifier), followed by one operand word exactly when bit 7 of the base code
// is set. Everything that knows about opcodes (the mnemonic table, the
// interpreter's dispatch table, the disassembler, the assembler and the
// instruction reference) is generated from the X-macros below, so they cannot
// drift apart.
#pragma once

#include "core/api.h"
#include <cstdint>

// ORV_OPCODES(X):
//   X(name, code, stored_operand_count, operand_kind, modifiers, effect, meaning)
// - The listing order is the order of the exported `mnemonics` table.
// - `stored_operand_count` is the value the table stores; the code stream
//   itself follows the bit-7 rule (see opcode_has_operand).
// - `modifiers` names the modifier set the interpreter executes the opcode
//   with (ORV_MODSET_<name> below); NONE: never executed.
// - `effect` is the stack effect, top of the stack on the right: `a b -> a+b`
//   pops b, then a, and pushes their sum. `k` is the operand; `[k]` stands
//   for the k words above a converted slot, left as they are.
// - `meaning` is one line for the instruction reference. Integer arithmetic
//   wraps at 32 bits; a bad address, stack overflow or underflow, or jump
//   outside the code stops the program with an error.
#define ORV_OPCODES(X) \
    X(ARRAY,             0x91, 1, OK_SIZE,   INT,                    "addr i -> addr+i*k",    "address of element i of an array of k-byte elements") \
    X(GET_PRIVATE,       0x97, 1, OK_OFFSET, ALL,                    "-> v",                  "value of the private variable at offset k (the modifier gives its width; .string takes a reference)") \
    X(GET_REMOTE,        0x9A, 1, OK_OFFSET, ALL,                    "id -> v",               "value of the local at offset k of instance id") \
    X(GET_LOCAL,         0x98, 1, OK_OFFSET, ALL,                    "-> v",                  "value of the local at offset k") \
    X(GET_GLOBAL,        0x99, 1, OK_OFFSET, ALL,                    "-> v",                  "value of the global at offset k") \
    X(PRIVATE,           0x92, 1, OK_OFFSET, ALL,                    "-> addr",               "address of the private variable at offset k") \
    X(REMOTE,            0x95, 1, OK_OFFSET, ALL,                    "id -> addr",            "address of the local at offset k of instance id") \
    X(LOCAL,             0x93, 1, OK_OFFSET, ALL,                    "-> addr",               "address of the local at offset k") \
    X(GLOBAL,            0x94, 1, OK_OFFSET, ALL,                    "-> addr",               "address of the global at offset k") \
    X(DUP,               0x03, 0, OK_NONE,   INT,                    "a -> a a",              "copy of the top word") \
    X(PUSH,              0x84, 1, OK_VALUE,  INT_STRING,             "-> k",                  "the operand (.string: string k, taking a reference)") \
    X(POP,               0x05, 0, OK_NONE,   INT_STRING,             "a ->",                  "drops the top word (.string: releases the string)") \
    X(INDEX,             0x90, 1, OK_SIZE,   ALL,                    "addr -> addr+k",        "address k bytes further") \
    X(NEG,               0x21, 0, OK_NONE,   INT_UNSIGNED_FLOAT,     "a -> -a",               "negation") \
    X(NOT,               0x22, 0, OK_NONE,   INT_UNSIGNED_FLOAT,     "a -> !a",               "1 when a is zero, else 0") \
    X(CALL,              0x89, 1, OK_PROC,   INT,                    "args -> result",        "starts process type k with the arguments and waits until it returns or reaches FRAME; its result (or id) replaces the arguments") \
    X(PROCESS,           0x8B, 1, OK_PROC,   INT,                    "args ->",               "starts process type k with the arguments and runs it until its first FRAME") \
    X(SYSCALL,           0x8A, 1, OK_SYSCODE, INT,                    "args -> result",        "calls system function k") \
    X(SYSPROC,           0x8C, 1, OK_SYSCODE, INT,                    "args ->",               "calls system function k and drops its result") \
    X(CLONE,             0x8D, 1, OK_TARGET, INT,                    "->",                    "copies this instance; the copy continues after the instruction, this one at k") \
    X(END,               0x00, 0, OK_NONE,   INT,                    "->",                    "ends the instance (inside an MN_NCALL subroutine: returns from it)") \
    X(RETURN,            0x01, 0, OK_NONE,   INT,                    "v ->",                  "ends the instance with result v (inside an MN_NCALL subroutine: returns from it)") \
    X(FRAME,             0x02, 0, OK_NONE,   INT,                    "share ->",              "adds share to frame_share and ends the slice") \
    X(TYPE,              0x8E, 1, OK_PROC,   INT,                    "-> type",               "type number of process k") \
    X(MUL,               0x23, 0, OK_NONE,   NUMERIC,                "a b -> a*b",            "product (wrapping)") \
    X(DIV,               0x24, 0, OK_NONE,   NUMERIC,                "a b -> a/b",            "quotient; an integer division by zero stops the program") \
    X(ADD,               0x25, 0, OK_NONE,   INT_FLOAT_STRING,       "a b -> a+b",            "sum (wrapping); .string concatenates and releases both") \
    X(SUB,               0x26, 0, OK_NONE,   INT_FLOAT,              "a b -> a-b",            "difference (wrapping)") \
    X(MOD,               0x27, 0, OK_NONE,   INTEGERS,               "a b -> a%b",            "remainder; division by zero stops the program") \
    X(ROR,               0x28, 0, OK_NONE,   INTEGERS,               "a b -> a>>b",           "right shift by b mod 32 (arithmetic for signed modifiers)") \
    X(ROL,               0x29, 0, OK_NONE,   INTEGERS,               "a b -> a<<b",           "left shift by b mod 32") \
    X(AND,               0x2A, 0, OK_NONE,   INT,                    "a b -> a&&b",           "logical and: 1 or 0") \
    X(OR,                0x2B, 0, OK_NONE,   INT,                    "a b -> a||b",           "logical or: 1 or 0") \
    X(XOR,               0x2C, 0, OK_NONE,   INT,                    "a b -> a^^b",           "logical exclusive or: 1 or 0") \
    X(BNOT,              0x48, 0, OK_NONE,   INTEGERS,               "a -> ~a",               "bitwise complement, cut to the modifier's width") \
    X(BAND,              0x49, 0, OK_NONE,   INT_UNSIGNED,           "a b -> a&b",            "bitwise and") \
    X(BOR,               0x4A, 0, OK_NONE,   INT_UNSIGNED,           "a b -> a|b",            "bitwise or") \
    X(BXOR,              0x4B, 0, OK_NONE,   INT_UNSIGNED,           "a b -> a^b",            "bitwise exclusive or") \
    X(EQ,                0x2D, 0, OK_NONE,   INT_FLOAT_STRING,       "a b -> a==b",           "1 when equal, else 0 (.string compares texts)") \
    X(NE,                0x2E, 0, OK_NONE,   INT_FLOAT_STRING,       "a b -> a!=b",           "1 when different, else 0") \
    X(GT,                0x2F, 0, OK_NONE,   ORDERED,                "a b -> a>b",            "1 when a is greater, else 0") \
    X(LT,                0x30, 0, OK_NONE,   ORDERED,                "a b -> a<b",            "1 when a is less, else 0") \
    X(GTE,               0x31, 0, OK_NONE,   ORDERED,                "a b -> a>=b",           "1 when a is greater or equal, else 0") \
    X(LTE,               0x32, 0, OK_NONE,   ORDERED,                "a b -> a<=b",           "1 when a is less or equal, else 0") \
    X(FLOAT2INT,         0xD1, 1, OK_DEPTH,  INT,                    "f [k] -> int(f) [k]",   "the float k words below the top, truncated to an integer") \
    X(INT2FLOAT,         0xD0, 1, OK_DEPTH,  INT_UNSIGNED_WORD_BYTE, "a [k] -> float(a) [k]", "the integer k words below the top as a float") \
    X(INT2WORD,          0xE3, 1, OK_DEPTH,  INT_UNSIGNED,           "a [k] -> a&0xFFFF [k]", "the word k words below the top cut to 16 bits") \
    X(INT2BYTE,          0xE4, 1, OK_DEPTH,  INT_UNSIGNED,           "a [k] -> a&0xFF [k]",   "the word k words below the top cut to 8 bits") \
    X(POSTINC,           0xB3, 1, OK_STEP,   NUMERIC,                "addr -> old",           "adds k to the variable at addr and leaves its old value") \
    X(POSTDEC,           0xB4, 1, OK_STEP,   NUMERIC,                "addr -> old",           "subtracts k from the variable at addr and leaves its old value") \
    X(INC,               0xB5, 1, OK_STEP,   NUMERIC,                "addr -> addr",          "adds k to the variable at addr") \
    X(DEC,               0xB6, 1, OK_STEP,   NUMERIC,                "addr -> addr",          "subtracts k from the variable at addr") \
    X(VARADD,            0x38, 0, OK_NONE,   ALL,                    "addr b -> addr",        "variable += b (.string appends)") \
    X(VARSUB,            0x39, 0, OK_NONE,   NUMERIC,                "addr b -> addr",        "variable -= b") \
    X(VARMUL,            0x3A, 0, OK_NONE,   NUMERIC,                "addr b -> addr",        "variable *= b") \
    X(VARDIV,            0x3B, 0, OK_NONE,   NUMERIC,                "addr b -> addr",        "variable /= b; an integer division by zero stops the program") \
    X(VARMOD,            0x3C, 0, OK_NONE,   INTEGERS,               "addr b -> addr",        "variable %= b; division by zero stops the program") \
    X(VARXOR,            0x3D, 0, OK_NONE,   INTEGERS,               "addr b -> addr",        "variable ^= b") \
    X(VARAND,            0x3E, 0, OK_NONE,   INTEGERS,               "addr b -> addr",        "variable &= b") \
    X(VAROR,             0x3F, 0, OK_NONE,   INTEGERS,               "addr b -> addr",        "variable |= b") \
    X(VARROR,            0x40, 0, OK_NONE,   INTEGERS,               "addr b -> addr",        "variable >>= b") \
    X(VARROL,            0x41, 0, OK_NONE,   INTEGERS,               "addr b -> addr",        "variable <<= b") \
    X(LET,               0x37, 0, OK_NONE,   ALL,                    "addr v -> addr",        "stores v in the variable at addr (.string releases the old string)") \
    X(LETNP,             0x47, 0, OK_NONE,   ALL,                    "addr v ->",             "stores v in the variable at addr and keeps nothing") \
    X(REPEAT,            0xF0, 1, OK_TARGET, NONE,                   "",                      "reserved; not executed") \
    X(BREAK,             0xF1, 1, OK_TARGET, NONE,                   "",                      "reserved; not executed") \
    X(BRFALSE,           0xF2, 1, OK_TARGET, NONE,                   "",                      "reserved; not executed") \
    X(RETRUE,            0xF3, 1, OK_TARGET, NONE,                   "",                      "reserved; not executed") \
    X(REFALSE,           0xF4, 1, OK_TARGET, NONE,                   "",                      "reserved; not executed") \
    X(JUMP,              0x9B, 1, OK_TARGET, INT,                    "->",                    "continues at k") \
    X(JFALSE,            0x9C, 1, OK_TARGET, INT,                    "c ->",                  "continues at k when c is zero") \
    X(JTRUE,             0x9D, 1, OK_TARGET, INT,                    "c ->",                  "continues at k when c is not zero") \
    X(JTFALSE,           0x9E, 1, OK_TARGET, INT,                    "c -> c",                "continues at k when c is zero, keeping c") \
    X(JTTRUE,            0x9F, 1, OK_TARGET, INT,                    "c -> c",                "continues at k when c is not zero, keeping c") \
    X(PTR,               0x16, 0, OK_NONE,   ALL,                    "addr -> v",             "value of the variable at addr") \
    X(SWITCH,            0x06, 0, OK_NONE,   INT_STRING,             "v ->",                  "starts a switch on v") \
    X(CASE,              0x07, 0, OK_NONE,   INT_STRING,             "v ->",                  "the case is taken when v equals the switch value") \
    X(CASE_R,            0x08, 0, OK_NONE,   INT_STRING,             "lo hi ->",              "the case is taken when lo <= switch value <= hi") \
    X(JNOCASE,           0xA0, 1, OK_TARGET, INT,                    "->",                    "continues at k unless the case was taken") \
    X(STRI2CHR,          0x43, 0, OK_NONE,   INT,                    "s i -> c",              "character i of s (negative i counts from the end); releases s") \
    X(SUBSTR,            0x42, 1, OK_NONE,   NONE,                   "",                      "reserved; not executed") \
    X(STR2INT,           0xF7, 1, OK_DEPTH,  INT,                    "s [k] -> int(s) [k]",   "the string k words below the top read as an integer; releases it") \
    X(STR2CHR,           0xF9, 1, OK_DEPTH,  INT,                    "s [k] -> c [k]",        "the first character of the string k words below the top; releases it") \
    X(INT2STR,           0xC4, 1, OK_DEPTH,  INTEGERS,               "a [k] -> s [k]",        "the integer k words below the top as a new string") \
    X(CHR2STR,           0xC6, 1, OK_DEPTH,  INT,                    "c [k] -> s [k]",        "the character k words below the top as a new string") \
    X(STR2FLOAT,         0xF8, 1, OK_DEPTH,  INT,                    "s [k] -> float(s) [k]", "the string k words below the top read as a float; releases it") \
    X(FLOAT2STR,         0xC5, 1, OK_DEPTH,  INT,                    "f [k] -> s [k]",        "the float k words below the top as a new string") \
    X(POINTER2STR,       0xF5, 1, OK_DEPTH,  INT,                    "p [k] -> s [k]",        "the address k words below the top as a new string") \
    X(A2STR,             0xE0, 0, OK_DEPTH,  INT,                    "addr [k] -> s [k]",     "the NUL-terminated characters at the address k words below the top as a new string") \
    X(STR2A,             0xE1, 0, OK_SIZE,   INT,                    "addr s -> s",           "copies at most k characters of s into the character array at addr") \
    X(STRACAT,           0xE2, 0, OK_SIZE,   INT,                    "addr s -> s",           "appends s to the text in the k-byte character array at addr") \
    X(MN_NCALL,          0xE5, 1, OK_TARGET, INT,                    "-> ret",                "calls the subroutine at k; its END or RETURN comes back") \
    X(MN_EXITHNDLR,      0xEA, 1, OK_TARGET, INT,                    "->",                    "makes k the entry of the exit handler") \
    X(MN_ERRHNDLR,       0xEB, 1, OK_TARGET, INT,                    "->",                    "makes k the entry of the error handler") \
    X(MN_RESUME,         0xEC, 1, OK_TARGET, NONE,                   "",                      "reserved; not executed") \
    X(MN_RESUMEGOTO,     0xED, 1, OK_TARGET, NONE,                   "",                      "reserved; not executed") \
    X(DEBUG,             0x0F, 1, OK_NONE,   INT,                    "->",                    "stops in the debugger (images with debug information)") \
    X(SENTENCE,          0xFF, 1, OK_SOURCE, INT,                    "->",                    "marks the start of source line k (debug traces)") \
    X(PUBLIC,            0xFA, 1, OK_OFFSET, ALL,                    "-> addr",               "address of the public variable at offset k") \
    X(GET_PUBLIC,        0xFB, 1, OK_OFFSET, ALL,                    "-> v",                  "value of the public variable at offset k") \
    X(REMOTE_PUBLIC,     0xFC, 1, OK_OFFSET, ALL,                    "id -> addr",            "address of the public variable at offset k of instance id") \
    X(GET_REMOTE_PUBLIC, 0xFD, 1, OK_OFFSET, ALL,                    "id -> v",               "value of the public variable at offset k of instance id")

// Type modifiers or-ed into the base code: X(name, value)
#define ORV_MODIFIERS(X) \
    X(INT,      0x000)   \
    X(SHORT,    0x100)   \
    X(CHAR,     0x200)   \
    X(STRING,   0x300)   \
    X(FLOAT,    0x400)   \
    X(UNSIGNED, 0x800)   \
    X(WORD,     0x900)   \
    X(BYTE,     0xA00)

// Modifier sets: ORV_MODSET_<name>(F, base) applies F(base, MODIFIER) to
// each member.
#define ORV_MODSET_ALL(F, b) \
    F(b, INT) F(b, SHORT) F(b, CHAR) F(b, STRING) F(b, FLOAT) F(b, UNSIGNED) F(b, WORD) F(b, BYTE)
#define ORV_MODSET_INTEGERS(F, b) F(b, INT) F(b, UNSIGNED) F(b, SHORT) F(b, WORD) F(b, CHAR) F(b, BYTE)
#define ORV_MODSET_NUMERIC(F, b) ORV_MODSET_INTEGERS(F, b) F(b, FLOAT)
#define ORV_MODSET_ORDERED(F, b) F(b, INT) F(b, UNSIGNED) F(b, FLOAT) F(b, STRING)
#define ORV_MODSET_INT_FLOAT_STRING(F, b) F(b, INT) F(b, FLOAT) F(b, STRING)
#define ORV_MODSET_INT_UNSIGNED_FLOAT(F, b) F(b, INT) F(b, UNSIGNED) F(b, FLOAT)
#define ORV_MODSET_INT_UNSIGNED_WORD_BYTE(F, b) F(b, INT) F(b, UNSIGNED) F(b, WORD) F(b, BYTE)
#define ORV_MODSET_INT_FLOAT(F, b) F(b, INT) F(b, FLOAT)
#define ORV_MODSET_INT_UNSIGNED(F, b) F(b, INT) F(b, UNSIGNED)
#define ORV_MODSET_INT_STRING(F, b) F(b, INT) F(b, STRING)
#define ORV_MODSET_INT(F, b) F(b, INT)
#define ORV_MODSET_NONE(F, b)

// What an operand word means (for the disassembler and assembler).
enum OperandKind {
    OK_NONE,    // no operand (or one the table stores but nothing reads)
    OK_VALUE,   // immediate value (string id with STRING)
    OK_OFFSET,  // byte offset inside a data block
    OK_SIZE,    // byte displacement / element size / array size
    OK_STEP,    // INC/DEC step
    OK_TARGET,  // word offset from the start of the process code
    OK_PROC,    // process type
    OK_SYSCODE, // system-function call code
    OK_DEPTH,   // depth of the converted stack slot
    OK_SOURCE,  // source position: file index << 20 | line
};

#define ORV_OP_CONST(name, code, nops, kind, mods, effect, meaning) constexpr uint32_t MN_##name = code;
ORV_OPCODES(ORV_OP_CONST)
#undef ORV_OP_CONST

#define ORV_MOD_CONST(name, value) constexpr uint32_t MOD_##name = value;
ORV_MODIFIERS(ORV_MOD_CONST)
#undef ORV_MOD_CONST

// A modifier set as a bit mask over the modifier index (value >> 8).
#define ORV_MODSET_BIT(b, mod) | (1u << (MOD_##mod >> 8))
#define ORV_MODSET_MASK(set) ((uint16_t)(0u ORV_MODSET_##set(ORV_MODSET_BIT, _)))

constexpr uint32_t OPCODE_MAX = 0xAFD; // highest opcode word the interpreter accepts

constexpr uint32_t opcode_base(uint32_t word) { return word & 0xFF; }
constexpr uint32_t opcode_modifier(uint32_t word) { return word & 0xF00; }
// True when the instruction is followed by an operand word in the code stream.
constexpr bool opcode_has_operand(uint32_t word) { return (word & 0x80) != 0; }

// Describes one base code; index a table of 256 by base code.
struct OpcodeInfo {
    const char *name;     // null for base codes that are not defined
    uint16_t executable;  // accepted modifier set (ORV_MODSET_MASK), 0 = never executable
    uint8_t stored_operands;
    uint8_t operand_kind; // OperandKind
    const char *effect;   // stack effect, e.g. "a b -> a+b" ("" when never executed)
    const char *meaning;  // one line for the instruction reference
};

// Table of all 256 base codes, generated from the X-macros above.
ORV_API extern const OpcodeInfo *const opcode_info;

// True when the interpreter executes this whole opcode word.
ORV_API bool opcode_is_executable(uint32_t word);
// Name of a modifier value (0x000..0xF00), or null.
ORV_API const char *modifier_name(uint32_t modifier);
