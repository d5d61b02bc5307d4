// The instruction set, defined once.
//
// An instruction is one 32-bit opcode word (bits 0-7 base code, bits 8-11 type
// modifier), followed by one operand word exactly when bit 7 of the base code
// is set. Everything that knows about opcodes (the mnemonic table, the
// interpreter's dispatch table, the disassembler and the assembler) is
// generated from the X-macros below, so they cannot drift apart.
#pragma once

#include <cstdint>

// ORV_OPCODES(X): X(name, code, stored_operand_count, operand_kind)
// The listing order is the order of the exported `mnemonics` table.
// `stored_operand_count` is the value the table stores; the code stream itself
// follows the bit-7 rule (see opcode_has_operand).
#define ORV_OPCODES(X)                                  \
    X(ARRAY,             0x91, 1, OK_SIZE)              \
    X(GET_PRIVATE,       0x97, 1, OK_OFFSET)            \
    X(GET_REMOTE,        0x9A, 1, OK_OFFSET)            \
    X(GET_LOCAL,         0x98, 1, OK_OFFSET)            \
    X(GET_GLOBAL,        0x99, 1, OK_OFFSET)            \
    X(PRIVATE,           0x92, 1, OK_OFFSET)            \
    X(REMOTE,            0x95, 1, OK_OFFSET)            \
    X(LOCAL,             0x93, 1, OK_OFFSET)            \
    X(GLOBAL,            0x94, 1, OK_OFFSET)            \
    X(DUP,               0x03, 0, OK_NONE)              \
    X(PUSH,              0x84, 1, OK_VALUE)             \
    X(POP,               0x05, 0, OK_NONE)              \
    X(INDEX,             0x90, 1, OK_SIZE)              \
    X(NEG,               0x21, 0, OK_NONE)              \
    X(NOT,               0x22, 0, OK_NONE)              \
    X(CALL,              0x89, 1, OK_PROC)              \
    X(PROCESS,           0x8B, 1, OK_PROC)              \
    X(SYSCALL,           0x8A, 1, OK_SYSCODE)           \
    X(SYSPROC,           0x8C, 1, OK_SYSCODE)           \
    X(CLONE,             0x8D, 1, OK_TARGET)            \
    X(END,               0x00, 0, OK_NONE)              \
    X(RETURN,            0x01, 0, OK_NONE)              \
    X(FRAME,             0x02, 0, OK_NONE)              \
    X(TYPE,              0x8E, 1, OK_PROC)              \
    X(MUL,               0x23, 0, OK_NONE)              \
    X(DIV,               0x24, 0, OK_NONE)              \
    X(ADD,               0x25, 0, OK_NONE)              \
    X(SUB,               0x26, 0, OK_NONE)              \
    X(MOD,               0x27, 0, OK_NONE)              \
    X(ROR,               0x28, 0, OK_NONE)              \
    X(ROL,               0x29, 0, OK_NONE)              \
    X(AND,               0x2A, 0, OK_NONE)              \
    X(OR,                0x2B, 0, OK_NONE)              \
    X(XOR,               0x2C, 0, OK_NONE)              \
    X(BNOT,              0x48, 0, OK_NONE)              \
    X(BAND,              0x49, 0, OK_NONE)              \
    X(BOR,               0x4A, 0, OK_NONE)              \
    X(BXOR,              0x4B, 0, OK_NONE)              \
    X(EQ,                0x2D, 0, OK_NONE)              \
    X(NE,                0x2E, 0, OK_NONE)              \
    X(GT,                0x2F, 0, OK_NONE)              \
    X(LT,                0x30, 0, OK_NONE)              \
    X(GTE,               0x31, 0, OK_NONE)              \
    X(LTE,               0x32, 0, OK_NONE)              \
    X(FLOAT2INT,         0xD1, 1, OK_DEPTH)             \
    X(INT2FLOAT,         0xD0, 1, OK_DEPTH)             \
    X(INT2WORD,          0xE3, 1, OK_DEPTH)             \
    X(INT2BYTE,          0xE4, 1, OK_DEPTH)             \
    X(POSTINC,           0xB3, 1, OK_STEP)              \
    X(POSTDEC,           0xB4, 1, OK_STEP)              \
    X(INC,               0xB5, 1, OK_STEP)              \
    X(DEC,               0xB6, 1, OK_STEP)              \
    X(VARADD,            0x38, 0, OK_NONE)              \
    X(VARSUB,            0x39, 0, OK_NONE)              \
    X(VARMUL,            0x3A, 0, OK_NONE)              \
    X(VARDIV,            0x3B, 0, OK_NONE)              \
    X(VARMOD,            0x3C, 0, OK_NONE)              \
    X(VARXOR,            0x3D, 0, OK_NONE)              \
    X(VARAND,            0x3E, 0, OK_NONE)              \
    X(VAROR,             0x3F, 0, OK_NONE)              \
    X(VARROR,            0x40, 0, OK_NONE)              \
    X(VARROL,            0x41, 0, OK_NONE)              \
    X(LET,               0x37, 0, OK_NONE)              \
    X(LETNP,             0x47, 0, OK_NONE)              \
    X(REPEAT,            0xF0, 1, OK_TARGET)            \
    X(BREAK,             0xF1, 1, OK_TARGET)            \
    X(BRFALSE,           0xF2, 1, OK_TARGET)            \
    X(RETRUE,            0xF3, 1, OK_TARGET)            \
    X(REFALSE,           0xF4, 1, OK_TARGET)            \
    X(JUMP,              0x9B, 1, OK_TARGET)            \
    X(JFALSE,            0x9C, 1, OK_TARGET)            \
    X(JTRUE,             0x9D, 1, OK_TARGET)            \
    X(JTFALSE,           0x9E, 1, OK_TARGET)            \
    X(JTTRUE,            0x9F, 1, OK_TARGET)            \
    X(PTR,               0x16, 0, OK_NONE)              \
    X(SWITCH,            0x06, 0, OK_NONE)              \
    X(CASE,              0x07, 0, OK_NONE)              \
    X(CASE_R,            0x08, 0, OK_NONE)              \
    X(JNOCASE,           0xA0, 1, OK_TARGET)            \
    X(STRI2CHR,          0x43, 0, OK_NONE)              \
    X(SUBSTR,            0x42, 1, OK_NONE)              \
    X(STR2INT,           0xF7, 1, OK_DEPTH)             \
    X(STR2CHR,           0xF9, 1, OK_DEPTH)             \
    X(INT2STR,           0xC4, 1, OK_DEPTH)             \
    X(CHR2STR,           0xC6, 1, OK_DEPTH)             \
    X(STR2FLOAT,         0xF8, 1, OK_DEPTH)             \
    X(FLOAT2STR,         0xC5, 1, OK_DEPTH)             \
    X(POINTER2STR,       0xF5, 1, OK_DEPTH)             \
    X(A2STR,             0xE0, 0, OK_DEPTH)             \
    X(STR2A,             0xE1, 0, OK_SIZE)              \
    X(STRACAT,           0xE2, 0, OK_SIZE)              \
    X(MN_NCALL,          0xE5, 1, OK_TARGET)            \
    X(MN_EXITHNDLR,      0xEA, 1, OK_TARGET)            \
    X(MN_ERRHNDLR,       0xEB, 1, OK_TARGET)            \
    X(MN_RESUME,         0xEC, 1, OK_TARGET)            \
    X(MN_RESUMEGOTO,     0xED, 1, OK_TARGET)            \
    X(DEBUG,             0x0F, 1, OK_NONE)              \
    X(SENTENCE,          0xFF, 1, OK_SOURCE)            \
    X(PUBLIC,            0xFA, 1, OK_OFFSET)            \
    X(GET_PUBLIC,        0xFB, 1, OK_OFFSET)            \
    X(REMOTE_PUBLIC,     0xFC, 1, OK_OFFSET)            \
    X(GET_REMOTE_PUBLIC, 0xFD, 1, OK_OFFSET)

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

// Modifier sets, as bit masks over the modifier index (value >> 8).
enum : uint16_t {
    MS_INT = 1u << 0x0, MS_SHORT = 1u << 0x1, MS_CHAR = 1u << 0x2, MS_STRING = 1u << 0x3,
    MS_FLOAT = 1u << 0x4, MS_UNSIGNED = 1u << 0x8, MS_WORD = 1u << 0x9, MS_BYTE = 1u << 0xA,
    MS_ALL = MS_INT | MS_SHORT | MS_CHAR | MS_STRING | MS_FLOAT | MS_UNSIGNED | MS_WORD | MS_BYTE,
    MS_INTEGERS = MS_INT | MS_UNSIGNED | MS_SHORT | MS_WORD | MS_CHAR | MS_BYTE,
    MS_NUMERIC = MS_INTEGERS | MS_FLOAT,
    MS_NONE = 0,
};

// Which (base code, modifier) pairs the interpreter executes:
// X(name, accepted modifier set). Base codes not listed are not executable
// with any modifier (REPEAT, BREAK, BRFALSE, RETRUE, REFALSE, SUBSTR,
// MN_RESUME, MN_RESUMEGOTO).
#define ORV_EXECUTABLE(X)                                            \
    X(GLOBAL, MS_ALL) X(LOCAL, MS_ALL) X(PRIVATE, MS_ALL)            \
    X(PUBLIC, MS_ALL) X(REMOTE, MS_ALL) X(REMOTE_PUBLIC, MS_ALL)     \
    X(INDEX, MS_ALL)                                                 \
    X(GET_GLOBAL, MS_ALL) X(GET_LOCAL, MS_ALL) X(GET_PRIVATE, MS_ALL) \
    X(GET_PUBLIC, MS_ALL) X(GET_REMOTE, MS_ALL)                      \
    X(GET_REMOTE_PUBLIC, MS_ALL) X(PTR, MS_ALL) X(LET, MS_ALL)       \
    X(LETNP, MS_ALL) X(VARADD, MS_ALL)                               \
    X(VARSUB, MS_NUMERIC) X(VARMUL, MS_NUMERIC) X(VARDIV, MS_NUMERIC) \
    X(INC, MS_NUMERIC) X(DEC, MS_NUMERIC) X(POSTINC, MS_NUMERIC)     \
    X(POSTDEC, MS_NUMERIC)                                           \
    X(VARMOD, MS_INTEGERS) X(VARAND, MS_INTEGERS) X(VAROR, MS_INTEGERS) \
    X(VARXOR, MS_INTEGERS) X(VARROL, MS_INTEGERS) X(VARROR, MS_INTEGERS) \
    X(BNOT, MS_INTEGERS) X(ROL, MS_INTEGERS) X(ROR, MS_INTEGERS)     \
    X(MOD, MS_INTEGERS) X(INT2STR, MS_INTEGERS)                      \
    X(MUL, MS_NUMERIC) X(DIV, MS_NUMERIC)                            \
    X(ADD, MS_INT | MS_FLOAT | MS_STRING)                            \
    X(EQ, MS_INT | MS_FLOAT | MS_STRING)                             \
    X(NE, MS_INT | MS_FLOAT | MS_STRING)                             \
    X(SUB, MS_INT | MS_FLOAT)                                        \
    X(GT, MS_INT | MS_UNSIGNED | MS_FLOAT | MS_STRING)               \
    X(LT, MS_INT | MS_UNSIGNED | MS_FLOAT | MS_STRING)               \
    X(GTE, MS_INT | MS_UNSIGNED | MS_FLOAT | MS_STRING)              \
    X(LTE, MS_INT | MS_UNSIGNED | MS_FLOAT | MS_STRING)              \
    X(NEG, MS_INT | MS_UNSIGNED | MS_FLOAT)                          \
    X(NOT, MS_INT | MS_UNSIGNED | MS_FLOAT)                          \
    X(BAND, MS_INT | MS_UNSIGNED) X(BOR, MS_INT | MS_UNSIGNED)       \
    X(BXOR, MS_INT | MS_UNSIGNED) X(INT2WORD, MS_INT | MS_UNSIGNED)  \
    X(INT2BYTE, MS_INT | MS_UNSIGNED)                                \
    X(INT2FLOAT, MS_INT | MS_UNSIGNED | MS_WORD | MS_BYTE)           \
    X(PUSH, MS_INT | MS_STRING) X(POP, MS_INT | MS_STRING)           \
    X(SWITCH, MS_INT | MS_STRING) X(CASE, MS_INT | MS_STRING)        \
    X(CASE_R, MS_INT | MS_STRING)                                    \
    X(DUP, MS_INT) X(CALL, MS_INT) X(PROCESS, MS_INT)                \
    X(SYSCALL, MS_INT) X(SYSPROC, MS_INT) X(CLONE, MS_INT)           \
    X(END, MS_INT) X(RETURN, MS_INT) X(FRAME, MS_INT) X(TYPE, MS_INT) \
    X(AND, MS_INT) X(OR, MS_INT) X(XOR, MS_INT)                      \
    X(FLOAT2INT, MS_INT) X(JUMP, MS_INT) X(JFALSE, MS_INT)           \
    X(JTRUE, MS_INT) X(JTFALSE, MS_INT) X(JTTRUE, MS_INT)            \
    X(JNOCASE, MS_INT) X(STRI2CHR, MS_INT) X(STR2INT, MS_INT)        \
    X(STR2CHR, MS_INT) X(CHR2STR, MS_INT) X(STR2FLOAT, MS_INT)       \
    X(FLOAT2STR, MS_INT) X(POINTER2STR, MS_INT) X(A2STR, MS_INT)     \
    X(STR2A, MS_INT) X(STRACAT, MS_INT) X(MN_NCALL, MS_INT)          \
    X(MN_EXITHNDLR, MS_INT) X(MN_ERRHNDLR, MS_INT) X(DEBUG, MS_INT)  \
    X(SENTENCE, MS_INT) X(ARRAY, MS_INT)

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

#define ORV_OP_CONST(name, code, nops, kind) constexpr uint32_t MN_##name = code;
ORV_OPCODES(ORV_OP_CONST)
#undef ORV_OP_CONST

#define ORV_MOD_CONST(name, value) constexpr uint32_t MOD_##name = value;
ORV_MODIFIERS(ORV_MOD_CONST)
#undef ORV_MOD_CONST

constexpr uint32_t OPCODE_MAX = 0xAFD; // highest opcode word the interpreter accepts

constexpr uint32_t opcode_base(uint32_t word) { return word & 0xFF; }
constexpr uint32_t opcode_modifier(uint32_t word) { return word & 0xF00; }
// True when the instruction is followed by an operand word in the code stream.
constexpr bool opcode_has_operand(uint32_t word) { return (word & 0x80) != 0; }

// Describes one base code; index a table of 256 by base code.
struct OpcodeInfo {
    const char *name;     // null for base codes that are not defined
    uint16_t executable;  // accepted modifier set (MS_*), 0 = never executable
    uint8_t stored_operands;
    uint8_t operand_kind; // OperandKind
};

// Table of all 256 base codes, generated from the X-macros above.
extern const OpcodeInfo *const opcode_info;

// True when the interpreter executes this whole opcode word.
bool opcode_is_executable(uint32_t word);
// Name of a modifier value (0x000..0xF00), or null.
const char *modifier_name(uint32_t modifier);
