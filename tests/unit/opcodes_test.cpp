// The instruction set tables generated from the single opcode definition.
#include <gtest/gtest.h>

#include <cstring>

#include "core/mnemonics.h"
#include "core/opcodes.h"

TEST(Opcodes, MnemonicTableHas102EntriesAndTerminator) {
    int n = 0;
    while (mnemonics[n].name) n++;
    EXPECT_EQ(n, 102);
    EXPECT_EQ(mnemonics[n].code, -1);
    EXPECT_STREQ(mnemonics[0].name, "ARRAY");
    EXPECT_EQ(mnemonics[0].code, 0x91);
}

TEST(Opcodes, SentenceIsStoredWithAnEmptyName) {
    for (int i = 0; mnemonics[i].name; i++) {
        if (mnemonics[i].code == 0xFF) {
            EXPECT_STREQ(mnemonics[i].name, "");
        }
    }
}

TEST(Opcodes, ExecutableCombinations) {
    struct Case { uint32_t word; bool executable; } cases[] = {
        {0x0325, true},   // string ADD
        {0x0825, false},  // UNSIGNED ADD
        {0x0426, true},   // FLOAT SUB
        {0x0926, false},  // WORD SUB
        {0x0A94, true},   // address instructions accept every modifier
        {0x00F0, false},  // REPEAT
        {0x0042, false},  // SUBSTR
        {0x00EC, false},  // MN_RESUME
        {0x0384, true},   // STRING PUSH
        {0x0484, false},  // FLOAT PUSH
        {0x0AFD, true},   // highest accepted word: BYTE GET_REMOTE_PUBLIC
        {0x0AFE, false},
        {0x0B00, false},
        {0x00FF, true},   // SENTENCE
        {0x0050, false},  // undefined base code
    };
    for (auto c : cases) EXPECT_EQ(opcode_is_executable(c.word), c.executable) << std::hex << c.word;
}

TEST(Opcodes, OperandWordFollowsBitSeven) {
    EXPECT_FALSE(opcode_has_operand(MN_DEBUG));   // table stores 1
    EXPECT_TRUE(opcode_has_operand(MN_A2STR));    // table stores 0
    EXPECT_TRUE(opcode_has_operand(MN_STR2A));
    EXPECT_TRUE(opcode_has_operand(MN_STRACAT));
    EXPECT_TRUE(opcode_has_operand(MN_PUSH | MOD_STRING));
}

TEST(Opcodes, EveryOpcodeHasAMeaningAndEveryExecutableOneAStackEffect) {
    for (int base = 0; base < 256; base++) {
        const OpcodeInfo &info = opcode_info[base];
        if (!info.name) continue;
        ASSERT_TRUE(info.meaning && *info.meaning) << info.name;
        if (info.executable) EXPECT_TRUE(strstr(info.effect, "->")) << info.name;
        else EXPECT_STREQ(info.effect, "") << info.name;
    }
}
