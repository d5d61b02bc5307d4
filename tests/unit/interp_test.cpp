// The interpreter: the dispatch table, instruction semantics (each program
// runs in the fast mode with fused sequences and in the exact mode, which
// must agree), run-time errors, and CALL/FRAME/exit-handler interplay.
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/instance_pool.h"
#include "core/interp_internal.h"
#include "core/run_options.h"
#include "tests/unit/interp_fixture.h"

namespace {

// A tiny code builder with forward labels.
struct Code {
    std::vector<uint32_t> w;
    std::vector<std::pair<size_t, int>> fixups;   // operand index -> label
    std::vector<int> labels = std::vector<int>(16, -1);
    Code &op(uint32_t word) { w.push_back(word); return *this; }
    Code &op(uint32_t word, int32_t operand) { w.push_back(word); w.push_back((uint32_t)operand); return *this; }
    Code &jump(uint32_t word, int label) {
        w.push_back(word);
        fixups.push_back({w.size(), label});
        w.push_back(0);
        return *this;
    }
    Code &mark(int label) { labels[label] = (int)w.size(); return *this; }
    std::vector<uint32_t> done() {
        for (auto [at, l] : fixups) w[at] = (uint32_t)labels[l];
        return w;
    }
};

int32_t fbits(float f) { int32_t b; memcpy(&b, &f, 4); return b; }

class InterpTest : public VmTest {
protected:
    int add_code(const std::vector<uint32_t> &w, int private_size = 64, int params = 0, int flags = 0) {
        codes.emplace_back(w);
        ProcDef d{};
        d.code = codes.back().data();
        d.code_size = (int)w.size() * 4;
        d.private_size = private_size;
        d.params = params;
        d.flags = flags;
        d.type = (int)defs.size();
        d.name = "P";
        defs.push_back(d);
        procdef_count = (int)defs.size();
        return d.type;
    }
    // Runs one slice of a fresh instance in the fast and in the exact mode and
    // checks that both give the same result.
    int32_t eval(const std::vector<uint32_t> &w) {
        int t = add_code(w);
        interp_force_exact = 0;
        int32_t fast = run(t);
        instance_reset_all();
        interp_force_exact = 1;
        int32_t exact = run(t);
        interp_force_exact = 0;
        instance_reset_all();
        EXPECT_EQ(fast, exact) << "fast and exact modes differ";
        return fast;
    }
};

TEST_F(InterpTest, EveryExecutableWordHasItsOwnHandler) {
    const InterpLabels *L = interp_labels();
    for (uint32_t w = 0; w <= OPCODE_MAX; w++)
        EXPECT_EQ(L->table[w] != L->not_implemented, opcode_is_executable(w)) << std::hex << w;
}

struct Case {
    const char *name;
    std::vector<uint32_t> code;
    int32_t expected;
};

constexpr uint32_t S = MOD_SHORT, C = MOD_CHAR, STR = MOD_STRING, F = MOD_FLOAT, U = MOD_UNSIGNED,
                   W = MOD_WORD, B = MOD_BYTE;

// PUSH a; PUSH b; op; RETURN
std::vector<uint32_t> bin(int32_t a, int32_t b, uint32_t op) {
    return {MN_PUSH, (uint32_t)a, MN_PUSH, (uint32_t)b, op, MN_RETURN};
}
// Stores v into private word 0 with `store`, applies `code`, returns `load` of it.
std::vector<uint32_t> var(int32_t v, uint32_t mod, std::vector<uint32_t> code) {
    std::vector<uint32_t> w = {MN_PRIVATE, 0, MN_PUSH, (uint32_t)v, MN_LETNP | mod};
    w.insert(w.end(), code.begin(), code.end());
    w.insert(w.end(), {MN_GET_PRIVATE | mod, 0, MN_RETURN});
    return w;
}

TEST_F(InterpTest, ArithmeticLogicAndComparisons) {
    const float nan = std::nanf("");
    Case cases[] = {
        {"add", bin(2, 3, MN_ADD), 5},
        {"sub wraps", bin(INT_MIN, 1, MN_SUB), INT_MAX},
        {"mul wraps", bin(0x10000, 0x10000, MN_MUL), 0},
        {"div truncates", bin(-7, 2, MN_DIV), -3},
        {"mod sign", bin(-7, 2, MN_MOD), -1},
        {"INT_MIN / -1", bin(INT_MIN, -1, MN_DIV), INT_MIN},
        {"INT_MIN % -1", bin(INT_MIN, -1, MN_MOD), 0},
        {"unsigned div", bin(-1, 2, MN_DIV | U), 0x7FFFFFFF},
        {"word div is unsigned", bin(-1, 2, MN_DIV | W), 0x7FFFFFFF},
        {"short div is signed", bin(-6, 2, MN_DIV | S), -3},
        {"unsigned mod", bin(-1, 10, MN_MOD | U), 5},
        {"neg", {MN_PUSH, 5, MN_NEG, MN_RETURN}, -5},
        {"not 0", {MN_PUSH, 0, MN_NOT, MN_RETURN}, 1},
        {"not 7", {MN_PUSH, 7, MN_NOT, MN_RETURN}, 0},
        {"and", bin(2, 3, MN_AND), 1},
        {"or", bin(0, 3, MN_OR), 1},
        {"xor", bin(2, 3, MN_XOR), 0},
        {"band", bin(6, 3, MN_BAND), 2},
        {"bor", bin(6, 3, MN_BOR), 7},
        {"bxor", bin(6, 3, MN_BXOR), 5},
        {"bnot", {MN_PUSH, 0, MN_BNOT, MN_RETURN}, -1},
        {"bnot short", {MN_PUSH, 0x10000, MN_BNOT | S, MN_RETURN}, -1},
        {"bnot word", {MN_PUSH, 0, MN_BNOT | W, MN_RETURN}, 0xFFFF},
        {"bnot byte", {MN_PUSH, 0, MN_BNOT | B, MN_RETURN}, 0xFF},
        {"bnot char", {MN_PUSH, 0x7F, MN_BNOT | C, MN_RETURN}, -128},
        {"rol count mod 32", bin(1, 33, MN_ROL), 2},
        {"rol byte masks", bin(0x81, 1, MN_ROL | B), 0x02},
        {"rol char sign-extends", bin(0x80, 1, MN_ROL | C), -256},
        {"rol word masks", bin(0x8001, 1, MN_ROL | W), 0x0002},
        {"ror arithmetic", bin(-8, 1, MN_ROR), -4},
        {"ror unsigned", bin(-8, 1, MN_ROR | U), 0x7FFFFFFC},
        {"ror short", bin(0x8000, 4, MN_ROR | S), -2048},
        {"ror word", bin((int32_t)0xFFFF8000, 4, MN_ROR | W), 0x0800},
        {"ror char", bin(0x80, 1, MN_ROR | C), -64},
        {"ror byte", bin(-1, 4, MN_ROR | B), 0x0F},
        {"lt signed", bin(-1, 1, MN_LT), 1},
        {"lt unsigned", bin(-1, 1, MN_LT | U), 0},
        {"gte", bin(3, 3, MN_GTE), 1},
        {"gt unsigned", bin(-1, 1, MN_GT | U), 1},
        {"lte", bin(4, 3, MN_LTE), 0},
        {"eq", bin(4, 4, MN_EQ), 1},
        {"ne", bin(4, 4, MN_NE), 0},
        {"float add", bin(fbits(1.5f), fbits(2.25f), MN_ADD | F), fbits(3.75f)},
        {"float sub", bin(fbits(1.5f), fbits(2.25f), MN_SUB | F), fbits(-0.75f)},
        {"float mul", bin(fbits(1.5f), fbits(-2.0f), MN_MUL | F), fbits(-3.0f)},
        {"float div by zero", bin(fbits(1.0f), fbits(0.0f), MN_DIV | F), fbits(INFINITY)},
        {"float neg", {MN_PUSH, (uint32_t)fbits(1.0f), MN_NEG | F, MN_RETURN}, fbits(-1.0f)},
        {"float not -0", {MN_PUSH, (uint32_t)fbits(-0.0f), MN_NOT | F, MN_RETURN}, fbits(1.0f)},
        {"float not 2", {MN_PUSH, (uint32_t)fbits(2.0f), MN_NOT | F, MN_RETURN}, fbits(0.0f)},
        {"nan eq", bin(fbits(nan), fbits(1.0f), MN_EQ | F), 1},
        {"nan ne", bin(fbits(nan), fbits(1.0f), MN_NE | F), 0},
        {"nan lt", bin(fbits(nan), fbits(1.0f), MN_LT | F), 1},
        {"nan lte", bin(fbits(1.0f), fbits(nan), MN_LTE | F), 1},
        {"nan gt", bin(fbits(nan), fbits(1.0f), MN_GT | F), 0},
        {"nan gte", bin(fbits(nan), fbits(nan), MN_GTE | F), 0},
        {"float lt", bin(fbits(-1.0f), fbits(1.0f), MN_LT | F), 1},
        {"+0 eq -0", bin(fbits(0.0f), fbits(-0.0f), MN_EQ | F), 1},
        {"dup", {MN_PUSH, 4, MN_DUP, MN_MUL, MN_RETURN}, 16},
    };
    for (const Case &c : cases) EXPECT_EQ(eval(c.code), c.expected) << c.name;
}

TEST_F(InterpTest, Conversions) {
    Case cases[] = {
        {"int2float", {MN_PUSH, (uint32_t)-3, MN_INT2FLOAT, 0, MN_RETURN}, fbits(-3.0f)},
        {"int2float word", {MN_PUSH, (uint32_t)-1, MN_INT2FLOAT | W, 0, MN_RETURN}, fbits(65535.0f)},
        {"int2float byte", {MN_PUSH, 0x1FF, MN_INT2FLOAT | B, 0, MN_RETURN}, fbits(255.0f)},
        {"int2float at depth 1", {MN_PUSH, 7, MN_PUSH, 1, MN_INT2FLOAT, 1, MN_POP, MN_RETURN}, fbits(7.0f)},
        {"float2int truncates", {MN_PUSH, (uint32_t)fbits(-2.7f), MN_FLOAT2INT, 0, MN_RETURN}, -2},
        {"float2int out of range", {MN_PUSH, (uint32_t)fbits(3e9f), MN_FLOAT2INT, 0, MN_RETURN}, INT_MIN},
        {"float2int nan", {MN_PUSH, (uint32_t)fbits(std::nanf("")), MN_FLOAT2INT, 0, MN_RETURN}, INT_MIN},
        {"int2word", {MN_PUSH, (uint32_t)-1, MN_INT2WORD, 0, MN_RETURN}, 0xFFFF},
        {"int2byte", {MN_PUSH, 0x1234, MN_INT2BYTE, 0, MN_RETURN}, 0x34},
        {"int2str, str2int", {MN_PUSH, (uint32_t)-42, MN_INT2STR, 0, MN_STR2INT, 0, MN_RETURN}, -42},
        {"uint2str", {MN_PUSH, (uint32_t)-1, MN_INT2STR | U, 0, MN_STR2FLOAT, 0, MN_RETURN},
         fbits((float)4294967295.0)},
        {"chr2str, str2chr", {MN_PUSH, 0x141, MN_CHR2STR, 0, MN_STR2CHR, 0, MN_RETURN}, 0x41},
        {"float2str, str2float", {MN_PUSH, (uint32_t)fbits(2.5f), MN_FLOAT2STR, 0, MN_STR2FLOAT, 0, MN_RETURN},
         fbits(2.5f)},
        {"pointer2str", {MN_PUSH, 255, MN_POINTER2STR, 0, MN_PUSH, 6, MN_STRI2CHR, MN_RETURN}, 'F'},
        {"concat", {MN_PUSH, 12, MN_INT2STR, 0, MN_PUSH, 34, MN_INT2STR, 0, MN_ADD | STR, MN_STR2INT, 0,
                    MN_RETURN}, 1234},
        {"string eq", {MN_PUSH, 5, MN_INT2STR, 0, MN_PUSH, 5, MN_INT2STR, 0, MN_EQ | STR, MN_RETURN}, 1},
        {"string lt", {MN_PUSH, 10, MN_INT2STR, 0, MN_PUSH, 9, MN_INT2STR, 0, MN_LT | STR, MN_RETURN}, 1},
        {"stri2chr from the end", {MN_PUSH, 1234, MN_INT2STR, 0, MN_PUSH, (uint32_t)-1, MN_STRI2CHR, MN_RETURN},
         '4'},
    };
    for (const Case &c : cases) EXPECT_EQ(eval(c.code), c.expected) << c.name;
}

TEST_F(InterpTest, LoadsStoresAndCompoundAssignment) {
    Case cases[] = {
        {"letnp, get", var(5, 0, {}), 5},
        {"varadd", var(5, 0, {MN_PRIVATE, 0, MN_PUSH, 3, MN_VARADD, MN_POP}), 8},
        {"varsub", var(5, 0, {MN_PRIVATE, 0, MN_PUSH, 3, MN_VARSUB, MN_POP}), 2},
        {"varmul", var(5, 0, {MN_PRIVATE, 0, MN_PUSH, 3, MN_VARMUL, MN_POP}), 15},
        {"vardiv", var(-7, 0, {MN_PRIVATE, 0, MN_PUSH, 2, MN_VARDIV, MN_POP}), -3},
        {"varmod INT_MIN % -1", var(INT_MIN, 0, {MN_PRIVATE, 0, MN_PUSH, (uint32_t)-1, MN_VARMOD, MN_POP}), 0},
        {"vardiv char is unsigned", var(200, C, {MN_PRIVATE, 0, MN_PUSH, 3, MN_VARDIV | C, MN_POP}), 66},
        {"vardiv word is signed", var(-6, W, {MN_PRIVATE, 0, MN_PUSH, 2, MN_VARDIV | W, MN_POP}), 0xFFFD},
        {"varand", var(6, 0, {MN_PRIVATE, 0, MN_PUSH, 3, MN_VARAND, MN_POP}), 2},
        {"varor", var(6, 0, {MN_PRIVATE, 0, MN_PUSH, 3, MN_VAROR, MN_POP}), 7},
        {"varxor", var(6, 0, {MN_PRIVATE, 0, MN_PUSH, 3, MN_VARXOR, MN_POP}), 5},
        {"varrol byte", var(0x81, B, {MN_PRIVATE, 0, MN_PUSH, 1, MN_VARROL | B, MN_POP}), 2},
        {"varror short", var(-64, S, {MN_PRIVATE, 0, MN_PUSH, 2, MN_VARROR | S, MN_POP}), -16},
        {"varror word", var(0x8000, W, {MN_PRIVATE, 0, MN_PUSH, 4, MN_VARROR | W, MN_POP}), 0x800},
        {"varadd float", var(fbits(1.5f), F, {MN_PRIVATE, 0, MN_PUSH, (uint32_t)fbits(1.0f), MN_VARADD | F, MN_POP}),
         fbits(2.5f)},
        {"vardiv float by zero", var(fbits(-1.0f), F, {MN_PRIVATE, 0, MN_PUSH, 0, MN_VARDIV | F, MN_POP}),
         fbits(-INFINITY)},
        {"get char sign-extends", var(200, C, {}), -56},
        {"get byte zero-extends", var(200, B, {}), 200},
        {"get short", var(0x18000, S, {}), -32768},
        {"get word", var(-1, W, {}), 0xFFFF},
        {"inc byte wraps", var(255, B, {MN_PRIVATE, 0, MN_INC | B, 1, MN_POP}), 0},
        {"dec", var(5, 0, {MN_PRIVATE, 0, MN_DEC, 7, MN_POP}), -2},
        {"inc float", var(fbits(0.5f), F, {MN_PRIVATE, 0, MN_INC | F, 2, MN_POP}), fbits(2.5f)},
        {"short postinc stores -32768", var(32767, S, {MN_PRIVATE, 0, MN_POSTINC | S, 1, MN_POP}), -32768},
        {"short postinc leaves -32769", {MN_PRIVATE, 0, MN_PUSH, 32767, MN_LETNP | S, MN_PRIVATE, 0,
                                         MN_POSTINC | S, 1, MN_RETURN}, -32769},
        {"byte postdec leaves 256", {MN_PRIVATE, 0, MN_PUSH, 0, MN_LETNP | B, MN_PRIVATE, 0, MN_POSTDEC | B, 1,
                                     MN_RETURN}, 256},
        {"float postinc leaves the old value", {MN_PRIVATE, 0, MN_PUSH, (uint32_t)fbits(1.5f), MN_LETNP | F,
                                                MN_PRIVATE, 0, MN_POSTINC | F, 1, MN_RETURN}, fbits(1.5f)},
        {"let leaves the address", {MN_PRIVATE, 0, MN_PUSH, 9, MN_LET, MN_PTR, MN_RETURN}, 9},
        {"array", {MN_PRIVATE, 0, MN_PUSH, 2, MN_ARRAY, 4, MN_PUSH, 77, MN_LETNP, MN_GET_PRIVATE, 8, MN_RETURN}, 77},
        {"index", {MN_PRIVATE, 0, MN_INDEX, 12, MN_PUSH, 5, MN_LETNP, MN_GET_PRIVATE, 12, MN_RETURN}, 5},
        {"global", {MN_GLOBAL, 8, MN_PUSH, 6, MN_LETNP, MN_GET_GLOBAL, 8, MN_RETURN}, 6},
        {"local id", {MN_GET_LOCAL, 0, MN_RETURN}, FIRST_INSTANCE_ID},
        {"remote", {MN_GET_LOCAL, 0, MN_GET_REMOTE, 4 * LOC_STATUS, MN_RETURN}, STATUS_RUNNING},
        {"ptr char", {MN_PRIVATE, 0, MN_PUSH, 0x1FF, MN_LETNP, MN_PRIVATE, 0, MN_PTR | C, MN_RETURN}, -1},
        {"string var concat", {MN_PRIVATE, 0, MN_PUSH, 1, MN_INT2STR, 0, MN_LETNP | STR, MN_PRIVATE, 0, MN_PUSH, 2,
                               MN_INT2STR, 0, MN_VARADD | STR, MN_POP, MN_GET_PRIVATE | STR, 0, MN_STR2INT, 0,
                               MN_RETURN}, 12},
    };
    for (const Case &c : cases) EXPECT_EQ(eval(c.code), c.expected) << c.name;
}

TEST_F(InterpTest, CharacterArrays) {
    // STR2A copies at most n characters and ends them; STRACAT appends what
    // fits into n bytes; A2STR reads the array back.
    Case cases[] = {
        {"str2a", {MN_PRIVATE, 0, MN_PUSH, 123456, MN_INT2STR, 0, MN_STR2A, 3, MN_POP | STR, MN_PRIVATE, 0,
                   MN_A2STR, 0, MN_STR2INT, 0, MN_RETURN}, 123},
        {"stracat", {MN_PRIVATE, 0, MN_PUSH, 12, MN_INT2STR, 0, MN_STR2A, 8, MN_POP | STR, MN_PRIVATE, 0, MN_PUSH,
                     3456, MN_INT2STR, 0, MN_STRACAT, 5, MN_POP | STR, MN_PRIVATE, 0, MN_A2STR, 0, MN_STR2INT, 0,
                     MN_RETURN}, 1234},
    };
    for (const Case &c : cases) EXPECT_EQ(eval(c.code), c.expected) << c.name;
}

TEST_F(InterpTest, ControlFlow) {
    // for (i = 0; i < 10; i++) s = s + i * i;  -- every fused form on the way
    Code loop;
    loop.op(MN_PRIVATE, 0).op(MN_PUSH, 0).op(MN_LETNP)      // i = 0
        .op(MN_PRIVATE, 4).op(MN_PUSH, 0).op(MN_LETNP)      // s = 0
        .mark(0).op(MN_GET_PRIVATE, 0).op(MN_PUSH, 10).op(MN_LT).jump(MN_JFALSE, 1)
        .op(MN_PRIVATE, 4).op(MN_GET_PRIVATE, 4).op(MN_GET_PRIVATE, 0).op(MN_GET_PRIVATE, 0).op(MN_MUL)
        .op(MN_ADD).op(MN_LETNP)
        .op(MN_PRIVATE, 0).op(MN_POSTINC, 1).op(MN_POP)
        .jump(MN_JUMP, 0)
        .mark(1).op(MN_GET_PRIVATE, 4).op(MN_RETURN);
    EXPECT_EQ(eval(loop.done()), 285);

    // switch (5) case 1..3: 100  case 5: 200  default: 300
    Code sw;
    sw.op(MN_PUSH, 5).op(MN_SWITCH)
        .op(MN_PUSH, 1).op(MN_PUSH, 3).op(MN_CASE_R).jump(MN_JNOCASE, 0).op(MN_PUSH, 100).op(MN_RETURN)
        .mark(0).op(MN_PUSH, 5).op(MN_CASE).jump(MN_JNOCASE, 1).op(MN_PUSH, 200).op(MN_RETURN)
        .mark(1).op(MN_PUSH, 300).op(MN_RETURN);
    EXPECT_EQ(eval(sw.done()), 200);

    // A string SWITCH; the CASE values are released whether they match or not.
    Code ssw;
    ssw.op(MN_PUSH, 7).op(MN_INT2STR, 0).op(MN_SWITCH | STR)
        .op(MN_PUSH, 8).op(MN_INT2STR, 0).op(MN_CASE | STR).jump(MN_JNOCASE, 0).op(MN_PUSH, 1).op(MN_RETURN)
        .mark(0).op(MN_PUSH, 7).op(MN_INT2STR, 0).op(MN_CASE | STR).jump(MN_JNOCASE, 1).op(MN_PUSH, 2)
        .op(MN_RETURN).mark(1).op(MN_PUSH, 3).op(MN_RETURN);
    EXPECT_EQ(eval(ssw.done()), 2);

    // JTFALSE / JTTRUE keep the value; MN_NCALL returns through END.
    Code keep;
    keep.op(MN_PUSH, 0).jump(MN_JTFALSE, 0).op(MN_PUSH, 9).op(MN_RETURN)
        .mark(0).jump(MN_MN_NCALL, 1).op(MN_GET_PRIVATE, 0).op(MN_ADD).op(MN_RETURN)
        .mark(1).op(MN_PRIVATE, 0).op(MN_PUSH, 41).op(MN_LETNP).op(MN_END);
    EXPECT_EQ(eval(keep.done()), 41);

    int t = add_code({MN_END});
    EXPECT_EQ(eval({MN_TYPE, (uint32_t)t, MN_RETURN}), t);
}

TEST_F(InterpTest, CallPassesParametersAndReturnsTheValue) {
    int sub = add_code({MN_GET_PRIVATE, 0, MN_GET_PRIVATE, 4, MN_SUB, MN_RETURN}, 8, 2, PROC_FLAG_WAIT_RETURN);
    int main = add_code({MN_PUSH, 10, MN_PUSH, 3, MN_CALL, (uint32_t)sub, MN_RETURN});
    EXPECT_EQ(run(main), 7);
    EXPECT_EQ(instance_count(), 0);   // both finished and were destroyed
    interp_inline_calls = 0;
    EXPECT_EQ(run(main), 7);
    interp_inline_calls = 1;
}

// Recursion far deeper than the levels one run loop holds: the calls past
// them nest run loops, and every level gets its own result back.
TEST_F(InterpTest, RecursionPastTheInlineLevelsSumsEveryLevel) {
    // f(n) = n == 0 ? 0 : n + f(n - 1); f is the next type added
    int f = (int)defs.size();
    Code body;
    body.op(MN_GET_PRIVATE, 0).jump(MN_JTRUE, 0).op(MN_PUSH, 0).op(MN_RETURN)
        .mark(0).op(MN_GET_PRIVATE, 0).op(MN_GET_PRIVATE, 0).op(MN_PUSH, 1).op(MN_SUB)
        .op(MN_CALL, f).op(MN_ADD).op(MN_RETURN);
    EXPECT_EQ(add_code(body.done(), 4, 1, PROC_FLAG_WAIT_RETURN), f);
    EXPECT_EQ(eval({MN_PUSH, 100, MN_CALL, (uint32_t)f, MN_RETURN}), 5050);
    EXPECT_EQ(instance_count(), 0);
}

// Every argument lands in its own parameter, and the private word after the
// parameters keeps its template's value: calls of 0 to 6 arguments.
TEST_F(InterpTest, EachArgumentReachesItsParameterAndNoMore) {
    uint8_t *pri = (uint8_t *)vm_calloc(7 * 4, 1);
    for (uint32_t n = 0; n <= 6; n++) {
        int32_t beyond = 7000000;
        memset(pri, 0, 7 * 4);
        memcpy(pri + 4 * n, &beyond, 4);
        // sum of parameter i times 10^i, plus the word after the parameters
        std::vector<uint32_t> f = {MN_GET_PRIVATE, 4 * n};
        int32_t expected = beyond, scale = 1;
        for (uint32_t i = 0; i < n; i++, scale *= 10) {
            f.insert(f.end(), {MN_GET_PRIVATE, 4 * i, MN_PUSH, (uint32_t)scale, MN_MUL, MN_ADD});
            expected += (int32_t)(i + 1) * scale;
        }
        f.push_back(MN_RETURN);
        int t = add_code(f, 4 * (int)n + 4, (int)n, PROC_FLAG_WAIT_RETURN);
        defs[t].pridata = pri;
        std::vector<uint32_t> main;
        for (uint32_t i = 0; i < n; i++) main.insert(main.end(), {MN_PUSH, i + 1});
        main.insert(main.end(), {MN_CALL, (uint32_t)t, MN_RETURN});
        EXPECT_EQ(eval(main), expected) << n << " arguments";
    }
    vm_free(pri);
}

// Every call of a function starts from its templates, whether its previous
// call of the same type stored into its locals, privates and publics (F) or
// stored nothing (G), and with its own reserved words.
TEST_F(InterpTest, EveryCallStartsFromTheTemplates) {
    localdata[48] = 7;
    // local 48 * 100 + private 4 * 10 + public 0
    const std::vector<uint32_t> value = {MN_GET_LOCAL, 48, MN_PUSH, 100, MN_MUL, MN_GET_PRIVATE, 4, MN_PUSH, 10,
                                         MN_MUL, MN_ADD, MN_GET_PUBLIC, 0, MN_ADD};
    std::vector<uint32_t> f = value, g = value;
    f.insert(f.end(), {MN_LOCAL, 48, MN_PUSH, 1, MN_LETNP, MN_PRIVATE, 4, MN_PUSH, 2, MN_LETNP, MN_PUBLIC, 0,
                       MN_PUSH, 3, MN_LETNP, MN_RETURN});
    // + 1000 unless the status word says running and the id word is the id
    g.insert(g.end(), {MN_GET_LOCAL, 4 * LOC_STATUS, MN_PUSH, STATUS_RUNNING, MN_NE, MN_GET_LOCAL, 4 * LOC_FATHER,
                       MN_GET_REMOTE, 4 * LOC_SON, MN_GET_LOCAL, 4 * LOC_ID, MN_NE, MN_OR, MN_PUSH, 1000, MN_MUL,
                       MN_ADD, MN_RETURN});
    uint8_t *pri = (uint8_t *)vm_calloc(8, 1), *pub = (uint8_t *)vm_calloc(4, 1);
    pri[4] = 5;
    pub[0] = 9;
    int types[2];
    for (int k = 0; k < 2; k++) {
        types[k] = add_code(k ? g : f, 8, 1, PROC_FLAG_WAIT_RETURN);
        defs[types[k]].pridata = pri;
        defs[types[k]].pubdata = pub;
        defs[types[k]].public_size = 4;
    }
    std::vector<uint32_t> main = {MN_PUSH, 0};
    for (int t : {types[0], types[0], types[0], types[1], types[1], types[0], types[1]})
        main.insert(main.end(), {MN_PUSH, 1, MN_CALL, (uint32_t)t, MN_ADD});
    main.push_back(MN_RETURN);
    EXPECT_EQ(eval(main), 7 * 759);
    vm_free(pri);
    vm_free(pub);
}

// An instance that ended leaves its id slot free, even when the program
// overwrote its id word: a process and a function, called inline and nested.
TEST_F(InterpTest, AnEndedInstanceFreesItsIdSlotWhateverItsIdWordSays) {
    const std::vector<uint32_t> body = {MN_LOCAL, 4 * LOC_ID, MN_PUSH, 7, MN_LETNP, MN_PUSH, 0, MN_RETURN};
    int f = add_code(body, 8, 0, PROC_FLAG_WAIT_RETURN);
    int main = add_code({MN_CALL, (uint32_t)f, MN_POP, MN_LOCAL, 4 * LOC_ID, MN_PUSH, 9, MN_LETNP, MN_PUSH, 0,
                         MN_RETURN});
    for (int inline_calls : {1, 0}) {
        interp_inline_calls = inline_calls;
        run(main);
        EXPECT_EQ(instance_count(), 0);
        int held = 0;
        for (int slot = 0; slot < 65536; slot++) held += hashed_by_id[slot] != nullptr;
        EXPECT_EQ(held, 0) << "inline calls " << inline_calls;
    }
    interp_inline_calls = 1;
}

// A call made once the ids have run up to the last takes the first free id,
// as every creation does: called inline and nested.
TEST_F(InterpTest, ACallPastTheLastIdTakesTheFirstFreeOne) {
    int f = add_code({MN_GET_LOCAL, 4 * LOC_ID, MN_RETURN}, 8, 0, PROC_FLAG_WAIT_RETURN);
    int main = add_code({MN_CALL, (uint32_t)f, MN_RETURN});
    for (int inline_calls : {1, 0}) {
        instance_reset_all();
        interp_inline_calls = inline_calls;
        for (int id = FIRST_INSTANCE_ID; id < LAST_INSTANCE_ID; id++) instance_destroy(instance_new(proc(main), nullptr));
        EXPECT_EQ(run(main), FIRST_INSTANCE_ID) << "inline calls " << inline_calls;   // MAIN had the last id
    }
    interp_inline_calls = 1;
}

TEST_F(InterpTest, MustExitRunsNothing) {
    must_exit = 1;
    int t = add_code({MN_GLOBAL, 0, MN_PUSH, 1, MN_LETNP, MN_END});
    Instance *r = instance_new(proc(t), nullptr);
    EXPECT_EQ(instance_go(r), FIRST_INSTANCE_ID);
    EXPECT_EQ(global(0), 0);
    must_exit = 0;
}

// ---- errors ----------------------------------------------------------------------

struct ErrorCase {
    const char *name;
    std::vector<uint32_t> code;
    const char *message;   // regex after "Runtime error in P(65536) - "
};

TEST_F(InterpTest, RuntimeErrorsStopTheProgramWithStatus0) {
    Code overflow;
    overflow.mark(0).op(MN_PUSH, 1).jump(MN_JUMP, 0);
    ErrorCase cases[] = {
        {"div", bin(1, 0, MN_DIV), "Division by zero"},
        {"mod", {MN_PUSH, 1, MN_PUSH, 0, MN_MOD, MN_RETURN}, "Division by zero"},
        {"vardiv short low bits", var(5, S, {MN_PRIVATE, 0, MN_PUSH, 0x10000, MN_VARDIV | S}), "Division by zero"},
        {"repeat", {MN_REPEAT, 0}, "Mnemonic 0xF0 not implemented"},
        {"unsigned add", bin(1, 2, MN_ADD | U), "Mnemonic 0x825 not implemented"},
        {"word above 0xAFD", {0xAFE}, "Mnemonic 0xAFE not implemented"},
        {"substr", {MN_SUBSTR, 0}, "Mnemonic 0x42 not implemented"},
        {"underflow", {MN_POP, MN_POP}, "Critical Stack Problem StackBase=.* StackPTR="},
        {"overflow", overflow.done(), "Critical Stack Problem"},
        {"conversion below the stack", {MN_INT2STR, 3}, "Critical Stack Problem"},
        {"null address", {MN_PUSH, 0, MN_PTR, MN_RETURN}, "Invalid memory access at 0x00000000"},
        {"store outside", {MN_PUSH, 0xFFFFFFF0u, MN_PUSH, 1, MN_LETNP}, "Invalid memory access at 0xFFFFFFF0"},
        {"private offset outside", {MN_GET_PRIVATE, 0x7FFFFF00, MN_RETURN}, "Invalid memory access"},
        {"remote", {MN_PUSH, 12345, MN_GET_REMOTE, 0, MN_RETURN}, "Process 12345 not active"},
        {"unknown process", {MN_CALL, 999}, "Unknown process"},
        {"invalid type", {MN_TYPE, 999}, "Invalid type"},
        {"syscall", {MN_SYSCALL, 4000}, "Unknown system function"},
        {"sysproc", {MN_SYSPROC, 4000}, "Unknown system process"},
        {"jump outside", {MN_JUMP, 9999}, "Invalid code position 9999"},
        {"off the end", {MN_PUSH, 1}, "Invalid code position 2"},
        {"operand missing", {MN_PUSH}, "Invalid code position"},
    };
    for (const ErrorCase &c : cases) {
        int t = add_code(c.code);
        std::string re = std::string("ERROR: Runtime error in P\\(65536\\) - ") + c.message;
        EXPECT_EXIT(run(t), ::testing::ExitedWithCode(1), re) << c.name;
    }
}

// Accesses at the end of each area and one byte beyond. The decoder drops
// the address check only where every access of the instruction or sequence
// lies inside its area (and the loop has the unchecked form); both forms
// read what the exact mode reads. (The
// global area is made 16 bytes shorter than the global data, so that every
// area is followed by bytes of its own allocation.)
TEST_F(InterpTest, AccessesAtTheEndOfEachAreaAndOneByteBeyond) {
    dcb.data.global_size = GLOBAL_BYTES - 16;
    const InterpLabels *L = interp_labels();
    struct Area {
        int block;
        uint32_t get, addr;
    } areas[] = {{FBL_PRIVATE, MN_GET_PRIVATE, MN_PRIVATE}, {FBL_LOCAL, MN_GET_LOCAL, MN_LOCAL},
                 {FBL_PUBLIC, MN_GET_PUBLIC, MN_PUBLIC}, {FBL_GLOBAL, MN_GET_GLOBAL, MN_GLOBAL}};
    auto decoded = [&](int t, uint32_t at) { return interp_xcode(proc(t), pool_for(proc(t))->layout)->fast[at].op; };
    for (const Area &a : areas) {
        const BlockLayout &l = pool_for(proc(add_code({MN_END})))->layout;
        uint32_t end = a.block == FBL_PRIVATE  ? l.privates_bytes
                       : a.block == FBL_LOCAL  ? l.locals_bytes
                       : a.block == FBL_PUBLIC ? l.publics_bytes
                                               : dcb.data.global_size + 4;
        // Every sequence starts by filling the area's last word and the word after it.
        const std::vector<uint32_t> fill = {a.addr, end - 4, MN_PUSH, 0x11223344, MN_LETNP,
                                            a.addr, end, MN_PUSH, 0x55667788, MN_LETNP};
        const uint32_t F = (uint32_t)fill.size();
        for (uint32_t beyond : {0, 1}) {
            struct Seq {
                std::vector<uint32_t> code;
                uint32_t at;                        // position of the handler looked at
                const void *checked, *unchecked;
                int32_t result[2];                  // inside, beyond
            };
            std::vector<Seq> seqs;
            // The bytes from end - 4 on: 44 33 22 11 | 88 77 66 55.
            struct Load {
                uint32_t mod, width;
                int32_t result[2];
            } loads[] = {{MOD_INT, 4, {0x11223344, (int32_t)0x88112233}},
                         {MOD_SHORT, 2, {0x1122, (int16_t)0x8811}},
                         {MOD_BYTE, 1, {0x11, 0x88}}};
            for (const Load &ld : loads)
                seqs.push_back({{a.get | ld.mod, end - ld.width + beyond, MN_RETURN}, F, L->table[a.get | ld.mod],
                                L->get_in[a.block][ld.mod >> 8], {ld.result[0], ld.result[1]}});
            uint32_t off = end - 4 + beyond;
            seqs.push_back({{MN_PUSH, 1, a.get, off, MN_ADD, MN_RETURN}, F + 2, L->binop_m[0][a.block][FB_ADD],
                            L->binop_m[1][a.block][FB_ADD], {0x11223345, (int32_t)0x88112234}});
            seqs.push_back({{a.get, off, MN_PUSH, 0x44556677, MN_LT, MN_JFALSE, F + 10, MN_PUSH, 1, MN_RETURN,
                             MN_PUSH, 2, MN_RETURN},
                            F, L->cmp_mk_jf[0][0][a.block][FC_LT], L->cmp_mk_jf[1][0][a.block][FC_LT], {1, 1}});
            seqs.push_back({{a.get, off, MN_PUSH, 5, MN_ADD, MN_RETURN}, F, L->binop_mk[0][a.block][FB_ADD],
                            L->binop_mk[1][a.block][FB_ADD], {0x11223349, (int32_t)0x88112238}});
            seqs.push_back({{a.get, off, MN_GET_PRIVATE, 0, MN_POP, MN_RETURN}, F, L->get2[0][a.block][FBL_PRIVATE],
                            L->get2[1][a.block][FBL_PRIVATE], {0x11223344, (int32_t)0x88112233}});
            // (fused with the operator for two privates only)
            const void *const(*g2op)[FBL_COUNT][FBL_COUNT][FB_ARITH_COUNT] = L->get2_op;
            bool op3 = g2op[0][FBL_PRIVATE][a.block][FB_SUB];
            seqs.push_back({{MN_GET_PRIVATE, 0, a.get, off, MN_SUB, MN_RETURN}, F,
                            op3 ? g2op[0][FBL_PRIVATE][a.block][FB_SUB] : L->get2[0][FBL_PRIVATE][a.block],
                            op3 ? g2op[1][FBL_PRIVATE][a.block][FB_SUB] : L->get2[1][FBL_PRIVATE][a.block],
                            {-0x11223344, -(int32_t)0x88112233}});
            seqs.push_back({{a.addr, off, MN_PUSH, 7, MN_LETNP, a.get, end - 4, MN_RETURN}, F,
                            L->let_mk[0][a.block], L->let_mk[1][a.block], {7, 0x744}});
            seqs.push_back({{a.addr, off, MN_INC, 1, MN_POP, a.get, end - 4, MN_RETURN}, F, L->inc_m[0][a.block],
                            L->inc_m[1][a.block], {0x11223345, 0x11223444}});
            for (Seq &q : seqs) {
                q.code.insert(q.code.begin(), fill.begin(), fill.end());
                std::string what = "block " + std::to_string(a.block) + " beyond " + std::to_string(beyond) +
                                   " sequence " + std::to_string(&q - seqs.data());
                EXPECT_EQ(eval(q.code), q.result[beyond]) << what;   // fast and exact agree
                // Every sequence here has an unchecked form for the private block.
                if (a.block == FBL_PRIVATE) {
                    EXPECT_NE(q.unchecked, nullptr) << what;
                }
                EXPECT_EQ(decoded((int)defs.size() - 1, q.at), beyond || !q.unchecked ? q.checked : q.unchecked)
                    << what;
            }
        }
    }
}

// A fused sequence that fails part-way reports the instruction that failed
// and its position, as the plain instructions do (shown for an image with
// source files).
TEST_F(InterpTest, FusedSequencesReportTheFailingInstruction) {
    struct {
        std::vector<uint32_t> code;
        const char *report;
    } cases[] = {
        {{MN_PUSH, 7, MN_PUSH, 0, MN_DIV, MN_RETURN}, "Division by zero\n.*at div \\(code position 4\\)"},
        {{MN_PUSH, 7, MN_GET_PRIVATE, 0, MN_MOD, MN_RETURN}, "Division by zero\n.*at mod \\(code position 4\\)"},
        {{MN_GET_PRIVATE, 0, MN_PUSH, 0, MN_DIV, MN_RETURN}, "Division by zero\n.*at div \\(code position 4\\)"},
        {{MN_GET_PRIVATE, 0, MN_GET_PRIVATE, 4, MN_DIV, MN_RETURN}, "Division by zero\n.*at div \\(code position 4\\)"},
        {{MN_GET_PRIVATE, 0, MN_GET_PRIVATE, 0x7FFFFF00, MN_RETURN},
         "Invalid memory access.*\n.*at get_private \\(code position 2\\)"},
        {{MN_GET_PRIVATE, 0, MN_GET_PRIVATE, 0x7FFFFF00, MN_ADD, MN_RETURN},
         "Invalid memory access.*\n.*at get_private \\(code position 2\\)"},
    };
    dcb.data.source_file_count = 1;
    for (auto &c : cases) {
        int t = add_code(c.code);
        for (int exact : {0, 1}) {
            interp_force_exact = exact;
            EXPECT_EXIT(run(t), ::testing::ExitedWithCode(1), c.report) << "exact " << exact;
        }
    }
    interp_force_exact = 0;
}

// A CALL names a type by its number: the last type runs, the next number
// stops the program at the CALL, in both modes.
TEST_F(InterpTest, CallOfTheLastTypeRunsAndOfTheNextOneStops) {
    int main = add_code({MN_CALL, 2, MN_RETURN});
    int beyond = add_code({MN_PUSH, 1, MN_CALL, 3, MN_RETURN});
    add_code({MN_PUSH, 5, MN_RETURN}, 64, 0, PROC_FLAG_WAIT_RETURN);
    for (int exact : {0, 1}) {
        interp_force_exact = exact;
        EXPECT_EQ(run(main), 5) << "exact " << exact;
        EXPECT_EXIT(run(beyond), ::testing::ExitedWithCode(1), "Runtime error in P\\([0-9]+\\) - Unknown process")
            << "exact " << exact;
    }
}

// ---- processes, frames and the scheduler ----------------------------------------

// Every scheduler test runs twice: called processes inside their caller's
// loop, and through nested instance_go calls.
class SchedulerTest : public InterpTest, public ::testing::WithParamInterface<bool> {
protected:
    static std::vector<int> *frame_log;
    static void log_frame() { frame_log->push_back(((int32_t *)globaldata)[0]); }
    HandlerHook hook{0, &SchedulerTest::log_frame};
    HandlerHook *saved_list = nullptr;
    int saved_count = 0;
    std::vector<int> log;
    void SetUp() override {
        InterpTest::SetUp();
        interp_inline_calls = GetParam();
        frame_log = &log;
        saved_list = handler_hook_list;
        saved_count = handler_hook_count;
        handler_hook_list = &hook;
        handler_hook_count = 1;
    }
    void TearDown() override {
        handler_hook_list = saved_list;
        handler_hook_count = saved_count;
        interp_inline_calls = 1;
        InterpTest::TearDown();
    }
    int go(int main) {
        instance_new(proc(main), nullptr);
        return instance_go_all();
    }
};
std::vector<int> *SchedulerTest::frame_log;

TEST_P(SchedulerTest, HandlersRunBeforeTheFirstSliceAndMainRunsTwiceInFrameOne) {
    // do { g0++; FRAME; } while (g0 < 5)
    Code c;
    c.mark(0).op(MN_GLOBAL, 0).op(MN_INC, 1).op(MN_POP).op(MN_PUSH, 100).op(MN_FRAME)
        .op(MN_GET_GLOBAL, 0).op(MN_PUSH, 5).op(MN_LT).jump(MN_JTRUE, 0).op(MN_END);
    go(add_code(c.done()));
    EXPECT_EQ(log, (std::vector<int>{0, 2, 3, 4, 5}));
}

TEST_P(SchedulerTest, FrameSharesAndPriorities) {
    // Two processes append their mark to g0 (g0 = g0 * 10 + mark) once per
    // slice; A runs FRAME(50) (two slices a frame), B FRAME(200) (one slice
    // every second frame) and has the higher priority, so it runs first.
    auto worker = [&](int mark, int share, int priority) {
        Code c;
        c.op(MN_LOCAL, 4 * LOC_PRIORITY).op(MN_PUSH, priority).op(MN_LETNP)
            .mark(0).op(MN_GLOBAL, 0).op(MN_GET_GLOBAL, 0).op(MN_PUSH, 10).op(MN_MUL).op(MN_PUSH, mark).op(MN_ADD)
            .op(MN_LETNP).op(MN_PUSH, share).op(MN_FRAME).jump(MN_JUMP, 0);
        return add_code(c.done());
    };
    int a = worker(1, 50, 0), b = worker(2, 200, 10);
    int main = add_code({MN_PROCESS, (uint32_t)a, MN_PROCESS, (uint32_t)b, MN_END});
    run_options.frames = 3;   // the handlers-only frame 0 is not counted
    go(main);
    run_options.frames = 0;
    // Frame 0: the handlers run before anything. Frame 1: main's PROCESS
    // calls run A's first slice (1), then B's (2); A has share left for a
    // second slice (1). B's priority takes effect at the end of frame 1.
    // Frame 2: B rests (it used 200); A runs twice. Frame 3: B runs first,
    // then A twice.
    EXPECT_EQ(log, (std::vector<int>{0, 121, 12111, 12111211}));
}

TEST_P(SchedulerTest, CallOfAProcessThatYieldsGivesItsId) {
    int child = add_code({MN_PUSH, 100, MN_FRAME, MN_END});
    int main = add_code({MN_GLOBAL, 4, MN_CALL, (uint32_t)child, MN_LETNP, MN_END});
    go(main);
    EXPECT_EQ(global(1), 65537);
}

TEST_P(SchedulerTest, WaitingCallerGetsTheReturnValueAcrossFrames) {
    int child = add_code({MN_PUSH, 100, MN_FRAME, MN_PUSH, 100, MN_FRAME, MN_PUSH, 7, MN_RETURN}, 64, 0,
                         PROC_FLAG_WAIT_RETURN);
    int main = add_code({MN_GLOBAL, 4, MN_CALL, (uint32_t)child, MN_LETNP, MN_GLOBAL, 0, MN_PUSH, 1, MN_LETNP,
                         MN_END});
    go(main);
    EXPECT_EQ(global(1), 7);
    // g0 became 1 only after the function returned, two frames later.
    EXPECT_EQ(log, (std::vector<int>{0, 0, 0}));
}

TEST_P(SchedulerTest, EndGivesTheIdToAWaitingCall) {
    int child = add_code({MN_PUSH, 100, MN_FRAME, MN_PUSH, 1, MN_POP, MN_END}, 64, 0, PROC_FLAG_WAIT_RETURN);
    int main = add_code({MN_GLOBAL, 4, MN_CALL, (uint32_t)child, MN_LETNP, MN_END});
    go(main);
    EXPECT_EQ(global(1), 65537);
}

TEST_P(SchedulerTest, KilledInstanceRunsItsExitHandlerOnceWithStatus0) {
    // child: exit handler counts its runs in g2 and records its status in g3.
    Code c;
    c.jump(MN_MN_EXITHNDLR, 1).mark(0).op(MN_PUSH, 100).op(MN_FRAME).jump(MN_JUMP, 0)
        .mark(1).op(MN_GLOBAL, 8).op(MN_PUSH, 1).op(MN_VARADD).op(MN_POP)
        .op(MN_GLOBAL, 12).op(MN_GET_LOCAL, 4 * LOC_STATUS).op(MN_LETNP).op(MN_END);
    int child = add_code(c.done());
    // main: id = child(); id.status = 1 (killed); END
    int main = add_code({MN_GLOBAL, 4, MN_CALL, (uint32_t)child, MN_LETNP, MN_GET_GLOBAL, 4,
                         MN_REMOTE, 4 * LOC_STATUS, MN_PUSH, STATUS_KILLED, MN_LETNP, MN_END});
    global(3) = -1;
    go(main);
    EXPECT_EQ(global(2), 1);
    EXPECT_EQ(global(3), STATUS_DEAD);
    EXPECT_EQ(instance_count(), 0);
}

TEST_P(SchedulerTest, CloneContinuesAfterTheInstructionAndTheOriginalJumps) {
    // CLONE: the copy sets g1 = 1, the original sets g2 = 2.
    Code c;
    c.jump(MN_CLONE, 0).op(MN_GLOBAL, 4).op(MN_PUSH, 1).op(MN_LETNP).op(MN_END)
        .mark(0).op(MN_GLOBAL, 8).op(MN_PUSH, 2).op(MN_LETNP).op(MN_END);
    go(add_code(c.done()));
    EXPECT_EQ(global(1), 1);
    EXPECT_EQ(global(2), 2);
}

TEST_P(SchedulerTest, AsleepAndFrozenInstancesDoNotRun) {
    // Two processes that count in g1 and g2; main puts the first to sleep and
    // freezes the second through their status words.
    int counter1 = add_code({MN_GLOBAL, 4, MN_INC, 1, MN_POP, MN_PUSH, 100, MN_FRAME, MN_JUMP, 0});
    int counter2 = add_code({MN_GLOBAL, 8, MN_INC, 1, MN_POP, MN_PUSH, 100, MN_FRAME, MN_JUMP, 0});
    int main = add_code({MN_CALL, (uint32_t)counter1, MN_REMOTE, 4 * LOC_STATUS, MN_PUSH, STATUS_SLEEPING,
                         MN_LETNP, MN_CALL, (uint32_t)counter2, MN_REMOTE, 4 * LOC_STATUS, MN_PUSH, STATUS_FROZEN,
                         MN_LETNP, MN_END});
    run_options.frames = 5;
    go(main);
    run_options.frames = 0;
    EXPECT_EQ(global(1), 1);   // only the slice run inside CALL
    EXPECT_EQ(global(2), 1);
}

TEST_P(SchedulerTest, DebugStopEntersDebugModeAndResumesTheStoppedInstance) {
    // DEBUG asks for a stop at the next source sentence; the scheduler then
    // runs only the handlers (debug mode) until something leaves debug mode,
    // and the stopped instance runs first afterwards. The hook plays the
    // debug console: it leaves debug mode on its third call.
    static int calls;
    calls = 0;
    hook.hook = [] {
        calls++;
        ((int32_t *)globaldata)[2] = calls;
        if (debug_mode && calls == 3) {
            debug_mode = 0;
            force_debug = 0;
        }
    };
    dcb.data.source_file_count = 1;   // DEBUG only acts with debug information
    int main = add_code({MN_DEBUG, MN_GLOBAL, 0, MN_PUSH, 1, MN_LETNP, MN_SENTENCE, 5, MN_GLOBAL, 4,
                         MN_GET_GLOBAL, 8, MN_LETNP, MN_END});
    go(main);
    dcb.data.source_file_count = 0;
    EXPECT_EQ(global(0), 1);   // ran up to the sentence
    EXPECT_EQ(global(1), 3);   // continued after the handlers' third call
    EXPECT_EQ(debug_next, 0);
}

INSTANTIATE_TEST_SUITE_P(CallsInline, SchedulerTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "Inline" : "Nested"; });

TEST_F(InterpTest, DebugTraceLevels) {
    int t = add_code({MN_PUSH, 5, MN_PUSH, 6, MN_ADD, MN_RETURN});
    debug_DCB = 3;
    ::testing::internal::CaptureStdout();
    run(t);
    std::string out = ::testing::internal::GetCapturedStdout();
    debug_DCB = 0;
    // Empty stack: the position column starts at character 45.
    EXPECT_NE(out.find(std::string(45, ' ') + "[   0] \n"), std::string::npos) << out;
    EXPECT_NE(out.find("00000005 00000006 " + std::string(27, ' ') + "[   4] \n"), std::string::npos) << out;
}

} // namespace
