/*
 * Expands the opcode list into an ordered table and one indexed by base code, which the
 * executability check reads; modifier names and source-line traces are handled separately.
 */
#include "core/mnemonics.h"

#include <cstdio>

#include "core/dcb.h"
#include "core/opcodes.h"

const Mnemonic mnemonics[] = {
#define ORV_MN_ROW(name, code, nops, kind, mods, effect, meaning) {code == MN_SENTENCE ? "" : #name, code, nops},
    ORV_OPCODES(ORV_MN_ROW)
#undef ORV_MN_ROW
    {nullptr, -1, 0},
};

struct OpcodeTable {
    OpcodeInfo info[256] = {};
    // Base codes absent from the list keep mask 0, so no modifier is accepted.
    constexpr OpcodeTable() {
#define ORV_INFO_ROW(name, code, nops, kind, mods, effect, meaning) \
    info[code] = {#name, ORV_MODSET_MASK(mods), nops, kind, effect, meaning};
        ORV_OPCODES(ORV_INFO_ROW)
#undef ORV_INFO_ROW
    }
};
static constexpr OpcodeTable opcode_table;
const OpcodeInfo *const opcode_info = opcode_table.info;

bool opcode_is_executable(uint32_t word) {
    // The masks below drop bits 12 and up; without this, 0x1025 would pass as ADD.
    if (word > OPCODE_MAX) return false;
    uint32_t mod = opcode_modifier(word) >> 8;
    // ADD has mask 0x19: 0x425 tests bit 4 and passes, 0x125 tests bit 1 and fails.
    return (opcode_info[opcode_base(word)].executable >> mod) & 1;
}

const char *modifier_name(uint32_t modifier) {
    switch (modifier) {
#define ORV_MOD_CASE(name, value) case value: return #name;
        ORV_MODIFIERS(ORV_MOD_CASE)
#undef ORV_MOD_CASE
    }
    return nullptr;
}

int mnemonic_dump(int opcode, int operand) {
    if (opcode_base(opcode) != MN_SENTENCE) return 0;
    uint32_t file = (uint32_t)operand >> 20, line = operand & 0xFFFFF;
    if (file >= dcb.data.source_file_count || !dcb.sourcefiles || !dcb.sourcefiles[file]) return 0;
    if (line < 1 || (int)line > dcb.sourcecount[file]) return 0;
    printf("%s:%-10d %s\n", dcb.sourcefiles[file], (int)line, dcb.sourcelines[file][line - 1]);
    return 1;
}
