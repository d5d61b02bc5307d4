// The exported mnemonic table and the trace of source sentences.
#pragma once

#include "core/api.h"

struct Mnemonic {
    const char *name;
    int code;
    int params;   // operand count as stored (see opcode_has_operand for the stream)
};

// 102 entries in the instruction-set order, then {null, -1, 0}.
ORV_API extern const Mnemonic mnemonics[];

// Prints the source line of a SENTENCE instruction; nothing for the others.
int mnemonic_dump(int opcode, int operand);
