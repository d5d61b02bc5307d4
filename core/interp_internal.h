// Internal interface between the parts of the interpreter: the decoded
// (threaded) form of process code, the handler table and the run loop.
//
// A process's code is decoded once into one Slot per code word: the handler
// for the instruction that starts at that word, its operand, and the raw
// opcode word. Every word is decoded as if an instruction started there, so
// a jump to any position behaves exactly as on the raw code. Two slot
// arrays exist per process type:
//   - the fast array, where a slot may hold a fused handler that runs a
//     whole common sequence (for example GET_PRIVATE + PUSH + LT + JFALSE)
//     and continues after it; fused handlers fall back to the plain first
//     instruction whenever the sequence could fail or stop part-way, so
//     results, errors and stops are those of the plain sequence;
//   - the exact array (built on demand), where every slot leads through the
//     per-instruction step that does the debug traces and the checks
//     before each instruction, then runs the plain handler.
// Two extra slots after the code catch running off its end.
#pragma once

#include "core/api.h"

#include <cstdint>

#include "core/instance.h"
#include "core/opcodes.h"

struct ProcDef;
struct BlockLayout;

#define ORV_INTERP_HIDDEN __attribute__((visibility("hidden")))

struct Slot {
    const void *op;   // handler label
    int32_t a;        // operand word (the next code word, 0 past the end)
    uint32_t w;       // raw opcode word at this position
};

// Integer binary operators, each meaning written once:
// X(op, result of a and b, divides, ...); `divides` is 1 when a zero b stops
// the program. The plain .INT handlers and every fused handler that
// applies the operator expand these expressions. The trailing arguments of
// the _WITH forms are passed through to X after op.
#define ORV_INT_ARITH_WITH(X, ...)                                                        \
    X(ADD, __VA_ARGS__, add(a, b), 0) X(SUB, __VA_ARGS__, sub(a, b), 0)                   \
    X(MUL, __VA_ARGS__, mul(a, b), 0) X(DIV, __VA_ARGS__, sdiv(a, b), 1)                  \
    X(MOD, __VA_ARGS__, smod(a, b), 1) X(BAND, __VA_ARGS__, (a) & (b), 0)                 \
    X(BOR, __VA_ARGS__, (a) | (b), 0) X(BXOR, __VA_ARGS__, (a) ^ (b), 0)
#define ORV_INT_CMPS_WITH(X, ...)                                                         \
    X(EQ, __VA_ARGS__, (a) == (b), 0) X(NE, __VA_ARGS__, (a) != (b), 0)                   \
    X(LT, __VA_ARGS__, (a) < (b), 0) X(GT, __VA_ARGS__, (a) > (b), 0)                     \
    X(LTE, __VA_ARGS__, (a) <= (b), 0) X(GTE, __VA_ARGS__, (a) >= (b), 0)
// Fused sequences the decoder recognises (see interp_decode.cpp):
// X(op, _, expression, divides).
#define ORV_FUSED_BINOPS_WITH(X, ...) ORV_INT_ARITH_WITH(X, __VA_ARGS__) ORV_INT_CMPS_WITH(X, __VA_ARGS__)
#define ORV_FUSED_CMPS_WITH(X, ...) ORV_INT_CMPS_WITH(X, __VA_ARGS__)
#define ORV_FUSED_BINOPS(X) ORV_FUSED_BINOPS_WITH(X, _)
#define ORV_FUSED_CMPS(X) ORV_FUSED_CMPS_WITH(X, _)
#define ORV_FUSED_BLOCKS(X) X(PRIVATE) X(LOCAL) X(PUBLIC) X(GLOBAL)

enum FusedBinop {
#define ORV_FB(op, ...) FB_##op,
    ORV_FUSED_BINOPS(ORV_FB)
#undef ORV_FB
    FB_COUNT
};
// The arithmetic operators come first among the fused binary operators.
#define ORV_COUNT_ONE(...) +1
constexpr int FB_ARITH_COUNT = 0 ORV_INT_ARITH_WITH(ORV_COUNT_ONE, _);
#undef ORV_COUNT_ONE
enum FusedCmp {
#define ORV_FC(op, ...) FC_##op,
    ORV_FUSED_CMPS(ORV_FC)
#undef ORV_FC
    FC_COUNT
};
enum FusedBlock {
#define ORV_FBL(b) FBL_##b,
    ORV_FUSED_BLOCKS(ORV_FBL)
#undef ORV_FBL
    FBL_COUNT
};

// CALLs of types with up to this many parameters have handlers of their own.
constexpr int CALL_K_PARAMS = 4;

struct XCode {
    const ProcDef *proc;
    const uint32_t *code;
    uint32_t n;              // code words
    // Bytes of each area (by FusedBlock) every instance running this code
    // has: accesses within them need no address check.
    uint32_t area_bytes[FBL_COUNT];
    Slot *fast;              // n + 2 slots
    Slot *exact;             // n + 2 slots, null until needed
    const void **plain;      // n + 2 plain handler labels (exact mode)
};

// Labels of the run loop, exported for the decoder. Tables whose first
// index is [V] hold handlers that access blocks at offsets the code gives:
// [0] checks every address, [1] checks none and is only for sequences
// whose every such access the decoder proved inside its area (see
// interp_decode.cpp); [1] is null where the loop has no such form. Null
// entries of other tables are sequences the loop does not fuse.
struct InterpLabels {
    const void *table[OPCODE_MAX + 1];   // plain handler per opcode word
    const void *not_implemented;
    const void *out_of_code;             // past the end / operand missing
    const void *exact_step;
    // GET_<block>.<modifier> o, unchecked (private block): [block][modifier >> 8]
    const void *get_in[FBL_COUNT][16];
    // PUSH k; op  and  GET_<block>.INT o; op
    const void *binop_k[FB_COUNT];
    const void *binop_m[2][FBL_COUNT][FB_COUNT];
    // GET_<block>.INT o; PUSH k; op
    const void *binop_mk[2][FBL_COUNT][FB_COUNT];
    // op; JFALSE t   (op on the two stack words); [1]: JTRUE in place of JFALSE
    const void *cmp_jf[2][FC_COUNT];
    // PUSH k; op; JFALSE t  (and JTRUE)
    const void *cmp_k_jf[2][FC_COUNT];
    // GET_<block>.INT o; PUSH k; op; JFALSE t  (and JTRUE): [V][JTRUE]...
    const void *cmp_mk_jf[2][2][FBL_COUNT][FC_COUNT];
    // <block> o; INC/DEC.INT s; POP   (also POSTINC/POSTDEC in place of INC/DEC)
    const void *inc_m[2][FBL_COUNT];
    // <block> o; INC/DEC.INT s; POP; JUMP t   (the step of a loop)
    const void *inc_j[2][FBL_COUNT];
    // <block> o; PUSH k; LETNP.INT
    const void *let_mk[2][FBL_COUNT];
    // GET_<block>.INT o1; GET_<block2>.INT o2
    const void *get2[2][FBL_COUNT][FBL_COUNT];
    // GET_<block>.INT o1; GET_<block2>.INT o2; op   (arithmetic operators; two privates)
    const void *get2_op[2][FBL_COUNT][FBL_COUNT][FB_ARITH_COUNT];
    // <block> o; GET_<block2>.INT v; ARRAY k   (address of an array element)
    const void *elem[2][FBL_COUNT][FBL_COUNT];
    // PUSH k; LETNP.INT  and  PUSH k; LETNP.BYTE
    const void *let_k[2];
    // ADD.INT; LETNP.INT  /  SUB.INT; LETNP.INT
    const void *add_letnp;
    const void *sub_letnp;
    // the same followed by JUMP t
    const void *add_letnp_j;
    const void *sub_letnp_j;
    // PRIVATE o; GET_PRIVATE a; GET_PRIVATE b; ADD/SUB; LETNP (; JUMP t):
    // [V][op][then jump]
    const void *private_op3[2][2][2];
    // CALL k / PROCESS k of a process type k the image has (no type check)
    const void *call_k[2];
    // CALL k of a type whose private data holds all its parameters, by
    // their number (up to CALL_K_PARAMS)
    const void *call_k_params[CALL_K_PARAMS + 1];
};

enum RunOutcome {
    RUN_LEAVE,     // stopped before an instruction (FRAME, killed, waiting, debug, exit)
    RUN_FINISH,    // END or RETURN: the instance has ended; *result holds the result
    RUN_SUSPEND,   // suspended in CALL or PROCESS: instance_go returns 0
    RUN_GONE,      // the instance was destroyed while it ran: touch nothing
};

const InterpLabels *interp_labels();   // also for tests
// The decoded code of `proc` for instances with blocks of `layout` (built on
// first use, cached per process type).
ORV_INTERP_HIDDEN XCode *interp_xcode(const ProcDef *proc, const BlockLayout &layout);
// Bumped whenever decoded code is freed, so cached XCode pointers can tell
// they are stale.
ORV_INTERNAL extern unsigned interp_xcode_generation;
// The exact slot array of `xc`, built on first use.
ORV_INTERP_HIDDEN Slot *interp_xcode_exact(XCode *xc);
// instance_go in parts: the entry steps (returns the provisional result) and
// what follows the run loop (Leaving, Finishing, Returning; returns the result).
ORV_INTERP_HIDDEN int interp_enter(Instance *r);
ORV_INTERP_HIDDEN int interp_leave(Instance *r, int outcome, int result, int id);
// Runs `r` from its ip until it leaves; see RunOutcome. Processes it calls
// run inside the same loop when nothing needs a separate slice (see
// interp_inline_calls); their slices begin and end exactly as instance_go's.
ORV_INTERP_HIDDEN int interp_run(Instance *r, int *result);

// Per-instruction trace of the exact step (debug level 2 and above).
ORV_INTERP_HIDDEN void interp_trace_instruction(Instance *r, int32_t *sp, uint32_t pos, uint32_t word, int32_t operand);
// The entry trace of instance_go (debug level 1 and above).
ORV_INTERP_HIDDEN void interp_trace_entry(Instance *r);

// When set, every slice runs in exact mode (no fused sequences). Tests use
// it to check that both modes give the same results.
ORV_INTERNAL extern int interp_force_exact;
// When clear, called processes always run through a nested instance_go
// (tests compare both ways). Set by default.
ORV_INTERNAL extern int interp_inline_calls;

// Forgets a destroyed instance (the debugger's last traced instance).
inline void interp_forget_instance(Instance *r) {
    if (trace_instance == r) trace_instance = nullptr;
}

// Drops the decoded code of every process type (tests that load new images).
void interp_reset_cache();
