// The interpreter's run loop: one handler per executable (base code,
// modifier) pair, threaded through the decoded slots with computed goto.
//
// Hot state lives in locals: the slot pointer `ip`, the stack pointer `sp`,
// the running instance, its stack bounds and the committed VM limit; the
// rest of a level's state is in its level record, and the data blocks' VM
// addresses are in the instance's record.
// Every load and store checks its address against the committed VM memory
// (an invalid one stops the program with "Invalid memory access"), every
// push checks for overflow and every pop for underflow ("Critical Stack
// Problem"), and every jump checks its target.
//
// The checks the machine makes before each instruction (killed or waiting,
// debugger stop, must_exit) are made where their inputs can change: after
// stores (the status word may be the target), after calls of processes and
// system functions, CLONE, DEBUG and SENTENCE. In exact mode the step
// between instructions makes all of them before every instruction, and the
// debug traces.
//
// CALL and PROCESS run the new instance's first slice as the next *level*
// of this same loop instead of a nested instance_go, when its entry needs
// nothing instance_go does beyond what is done here (no entry trace, no
// pre-execute hooks): the caller's state stays in its level record, the
// child's slice begins with instance_go's entry steps and, wherever it
// ends, level_done applies instance_go's own ending (interp_leave: Leaving,
// Finishing, Returning) before the caller resumes at child_done. A level
// ending inside a level therefore behaves exactly like the nested call it
// replaces; beyond INLINE_CALL_LEVELS levels the loop nests as before.
#include <SDL.h>
#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/dcb.h"
#include "core/fixed.h"
#include "core/instance.h"
#include "core/instance_lists.h"
#include "core/instance_make.h"
#include "core/instance_pool.h"
#include "core/interp_internal.h"
#include "core/interp_ops.h"
#include "core/mnemonics.h"
#include "core/runtime_error.h"
#include "core/string_pool.h"
#include "core/sysproc.h"
#include "core/vm_mem.h"

using namespace interp;

#define LIKELY(x) __builtin_expect(!!(x), 1)
#define UNLIKELY(x) __builtin_expect(!!(x), 0)

int interp_force_exact;
int interp_inline_calls = 1;

// Called processes run inside their caller's loop up to this depth; deeper
// calls nest a new loop.
static constexpr int INLINE_CALL_LEVELS = 32;

// ---- native stack guard ------------------------------------------------------

// Nested CALLs recurse on the native stack (every INLINE_CALL_LEVELS
// levels); stop with an error well before the thread's stack is exhausted:
// the last eighth of the stack (at most 512 KiB) stays free for the error
// report.
static constexpr size_t NATIVE_STACK_MARGIN = 512 * 1024;
static constexpr int FALLBACK_DEPTH_LIMIT = 64;
// Only one thread runs instances, so plain statics will do.
static const char *native_floor;
static bool native_floor_known;
static int call_depth;

// Out of line: the run loop keeps every register for its own state.
__attribute__((noinline)) static bool native_stack_exhausted() {
    if (!native_floor_known) {
        native_floor_known = true;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void *lo = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &lo, &size) == 0 && size >= 64 * 1024) {
                size_t margin = size / 8 < NATIVE_STACK_MARGIN ? size / 8 : NATIVE_STACK_MARGIN;
                native_floor = (const char *)lo + margin;
            }
            pthread_attr_destroy(&attr);
        }
    }
    if (native_floor) return (const char *)__builtin_frame_address(0) < native_floor;
    return call_depth >= FALLBACK_DEPTH_LIMIT;
}

// ---- helpers used by handlers --------------------------------------------------

static inline uint32_t vm_limit() {
    // An instance is running, so committed memory holds its block, well
    // past the first address: "limit - width" cannot wrap.
    return vm_top - VM_FIRST_ADDRESS;
}

static inline bool vm_range_ok(uint32_t addr, uint64_t len, uint32_t vlim) {
    return len <= vlim && (uint64_t)(addr - VM_FIRST_ADDRESS) <= vlim - len && addr >= VM_FIRST_ADDRESS;
}

static int32_t str_to_int(int32_t id) {
    const char *t = string_get(id);
    int32_t v = t ? (int32_t)strtol(t, nullptr, 10) : 0;
    string_discard(id);
    return v;
}

static int32_t str_to_float(int32_t id) {
    const char *t = string_get(id);
    float v = t ? (float)strtod(t, nullptr) : 0.0f;
    string_discard(id);
    return bits(v);
}

static int32_t str_to_chr(int32_t id) {
    const char *t = string_get(id);
    int32_t v = t ? (int32_t)(signed char)t[0] : 0;
    string_discard(id);
    return v;
}

static inline int32_t kept(int32_t id) {
    string_use(id);
    return id;
}

static int32_t chr_to_str(int32_t v) {
    char buf[2] = {(char)(v & 0xFF), 0};
    return kept(string_new(buf));
}

// A2STR: the NUL-terminated text at `p`, at most `avail` bytes.
static int32_t array_to_str(const uint8_t *p, uint32_t avail) {
    size_t len = strnlen((const char *)p, avail);
    if (len > 0x7FFFFFFF) len = 0x7FFFFFFF;
    return kept(string_newa((const char *)p, (int)len));
}

// STR2A: at most n characters of the string, NUL-padded, and a NUL at n.
static void str_to_array(uint8_t *dst, int32_t id, uint32_t n) {
    const char *t = string_get(id);
    strncpy((char *)dst, t ? t : "", n);
    dst[n] = 0;
}

// STRACAT: appends what fits so the text and its NUL stay within n bytes.
static void str_cat_array(uint8_t *dst, int32_t id, uint32_t n) {
    if (n == 0) return;
    const char *t = string_get(id);
    size_t cur = strnlen((const char *)dst, n);
    if (t && cur + 1 < n) {
        size_t add = strnlen(t, n - 1 - cur);
        memcpy(dst + cur, t, add);
        dst[cur + add] = 0;
    }
    dst[n - 1] = 0;
}

// ---- calls -----------------------------------------------------------------------

// All N parameters of a type whose private data holds them.
template <int N> inline __attribute__((always_inline)) void pass_words(Instance *child, const int32_t *args) {
    for (int i = 0; i < N; i++) st32(child->privates + 4 * i, args[i]);
}
#define CALL_K_PARAM_COUNTS(X) X(0) X(1) X(2) X(3) X(4)
static_assert(CALL_K_PARAMS == 4, "CALL_K_PARAM_COUNTS names every count");

// The arguments of a call, deepest first, into the callee's first private
// words (as many as its private data holds); up to CALL_K_PARAMS words
// without a loop.
static inline __attribute__((always_inline)) void pass_arguments(Instance *child, const int32_t *args) {
    uint32_t words = ((const TypePool *)child->type_pool)->arg_words;
    switch (words) {
#define PASS_WORDS(n) case n: pass_words<n>(child, args); return;
        CALL_K_PARAM_COUNTS(PASS_WORDS)
#undef PASS_WORDS
    }
    for (uint32_t i = 0; i < words; i++) st32(child->privates + 4 * i, args[i]);
}

// ---- the loop ------------------------------------------------------------------

// Handlers that access a block at an offset the code gives come in two
// forms, named by V: empty for the checked form (VMP), U for the unchecked
// one the decoder puts where it proved the access inside the instance's own
// block or the global data, which stay committed while the instance runs.
// The label prefix is V, the form's index in the label tables VIX_##V.
// Unchecked forms exist for the private block, where a function's
// parameters and variables live (each one a few hundred labels fewer than
// forms for every block: the loop's compile time grows faster than its
// size). FOR_FORMS(M) applies M(V, block) to every form of a one-block
// sequence, FOR_PAIR_FORMS(M) M(V, b1, b2) to those of a two-block one
// whose accesses are in both, FOR_ELEM_FORMS(M) to those of an element
// address (the access is in b2).
#define VMP_(addr, W) VMP(addr, W)
#define VMP_U(addr, W) (vmb + (uint32_t)(addr))
#define VIX_ 0
#define VIX_U 1
#define FOR_BLOCK_PAIRS(M, V, b1) M(V, b1, PRIVATE) M(V, b1, LOCAL) M(V, b1, PUBLIC) M(V, b1, GLOBAL)
#define FOR_CHECKED_PAIRS(M) FOR_BLOCK_PAIRS(M, , PRIVATE) FOR_BLOCK_PAIRS(M, , LOCAL) \
    FOR_BLOCK_PAIRS(M, , PUBLIC) FOR_BLOCK_PAIRS(M, , GLOBAL)
#define FOR_FORMS(M) M(, PRIVATE) M(, LOCAL) M(, PUBLIC) M(, GLOBAL) M(U, PRIVATE)
#define FOR_PAIR_FORMS(M) FOR_CHECKED_PAIRS(M) M(U, PRIVATE, PRIVATE)
#define FOR_ELEM_FORMS(M) FOR_CHECKED_PAIRS(M) M(U, PRIVATE, PRIVATE) M(U, LOCAL, PRIVATE) \
    M(U, PUBLIC, PRIVATE) M(U, GLOBAL, PRIVATE)

static InterpLabels labels;

int interp_run(Instance *r, int *result) {
    // clang-format off
    if (UNLIKELY(!r)) {
        // The handler of every executable (base code, modifier) pair is the
        // label H_<base>_<modifier>, generated from the instruction set: a
        // missing handler does not compile, a handler for a pair that is
        // not executable is an unused label.
#define REG_PAIR(base, mod) labels.table[MN_##base | MOD_##mod] = &&H_##base##_##mod;
#define REG_OPCODE(name, code, nops, kind, mods, effect, meaning) ORV_MODSET_##mods(REG_PAIR, name)
        ORV_OPCODES(REG_OPCODE)

        // Fused sequences.
#define REG_FB(op, ...) labels.binop_k[FB_##op] = &&F_BK_##op;
        ORV_FUSED_BINOPS(REG_FB)
        // Handlers that access a block come in two forms: V empty, checked,
        // and V = U, for operands the decoder proved inside their block.
#define REG_FBM_OP(op, V, blk, ...) labels.binop_m[VIX_##V][FBL_##blk][FB_##op] = &&V##F_BM_##blk##_##op; \
    labels.binop_mk[VIX_##V][FBL_##blk][FB_##op] = &&V##F_MK_##blk##_##op;
#define REG_FBM(V, blk) ORV_FUSED_BINOPS_WITH(REG_FBM_OP, V, blk)
        FOR_FORMS(REG_FBM)
#define REG_FC(op, ...) labels.cmp_jf[0][FC_##op] = &&F_CJF_##op; labels.cmp_k_jf[0][FC_##op] = &&F_CKJF_##op; \
    labels.cmp_jf[1][FC_##op] = &&F_CJT_##op; labels.cmp_k_jf[1][FC_##op] = &&F_CKJT_##op;
        ORV_FUSED_CMPS(REG_FC)
#define REG_FCM_OP(op, V, blk, ...) \
    labels.cmp_mk_jf[VIX_##V][0][FBL_##blk][FC_##op] = &&V##F_CMKJF_##blk##_##op; \
    labels.cmp_mk_jf[VIX_##V][1][FBL_##blk][FC_##op] = &&V##F_CMKJT_##blk##_##op;
#define REG_GET_IN(b, mod) labels.get_in[FBL_##b][MOD_##mod >> 8] = &&U_GET_##b##_##mod;
#define REG_FCM_V(V, blk) ORV_FUSED_CMPS_WITH(REG_FCM_OP, V, blk) \
    labels.inc_m[VIX_##V][FBL_##blk] = &&V##F_INC_##blk; labels.inc_j[VIX_##V][FBL_##blk] = &&V##F_INCJ_##blk; \
    labels.let_mk[VIX_##V][FBL_##blk] = &&V##F_LETK_##blk;
        FOR_FORMS(REG_FCM_V)
        ORV_MODSET_ALL(REG_GET_IN, PRIVATE)
#define REG_G2(V, b1, b2) labels.get2[VIX_##V][FBL_##b1][FBL_##b2] = &&V##F_G2_##b1##_##b2;
        FOR_PAIR_FORMS(REG_G2)
#define REG_ELEM(V, b1, b2) labels.elem[VIX_##V][FBL_##b1][FBL_##b2] = &&V##F_ELEM_##b1##_##b2;
        FOR_ELEM_FORMS(REG_ELEM)
        // GET o1; GET o2; op: for two privates only
#define REG_G2OP_OP(op, V, b1, b2, ...) labels.get2_op[VIX_##V][FBL_##b1][FBL_##b2][FB_##op] = &&V##F_G2OP_##b1##_##b2##_##op;
#define REG_G2OP(V) ORV_INT_ARITH_WITH(REG_G2OP_OP, V, PRIVATE, PRIVATE)
        REG_G2OP() REG_G2OP(U)
        labels.let_k[0] = &&F_KLET_S32;
        labels.let_k[1] = &&F_KLET_S8;
        labels.add_letnp = &&F_ADD_LETNP;
        labels.sub_letnp = &&F_SUB_LETNP;
        labels.add_letnp_j = &&F_ADD_LETNP_J;
        labels.sub_letnp_j = &&F_SUB_LETNP_J;
#define REG_P3(V) labels.private_op3[VIX_##V][0][0] = &&V##F_P3_ADD; labels.private_op3[VIX_##V][0][1] = &&V##F_P3_ADD_J; \
    labels.private_op3[VIX_##V][1][0] = &&V##F_P3_SUB; labels.private_op3[VIX_##V][1][1] = &&V##F_P3_SUB_J;
        REG_P3() REG_P3(U)

        labels.call_k[0] = &&F_CALL_K;
        labels.call_k[1] = &&F_PROCESS_K;
#define REG_CALL_N(n) labels.call_k_params[n] = &&F_CALL_K##n;
        CALL_K_PARAM_COUNTS(REG_CALL_N)
        labels.not_implemented = &&H_NOT_IMPL;
        labels.out_of_code = &&H_OUT_OF_CODE;
        labels.exact_step = &&exact_step;
        for (uint32_t w = 0; w <= OPCODE_MAX; w++)
            if (!labels.table[w]) labels.table[w] = &&H_NOT_IMPL;
        return 0;
    }
    // clang-format on

    // The state of the levels being run. Level 0 is `r` itself; a process
    // it calls runs as the next level (see call_process). Each level keeps
    // its state in its own record, `L` the one being run: a call fills the
    // next record and a return steps back to the caller's, whose state is
    // as it left it. Only the instance, its stack bounds, and the slot and
    // stack pointers are locals of the loop (ip and sp are saved in the
    // caller's record while the next level runs).
    bool exact = interp_force_exact || debug_DCB >= 2;
    struct Level {
        Instance *r;
        XCode *xc;
        Slot *base;      // xc's fast or exact slots
        uint32_t n;      // code words
        int id;          // r's id when the level began (r may be gone since)
        int result;      // what the level's slice returns
        Slot *ip;        // where the level resumes while the next one runs
        int32_t *sp;
    } levels[INLINE_CALL_LEVELS + 1];
    Level *L = levels;
    Slot *ip;
    int32_t *sp, *stack0, *sp_top;
    L->result = *result;
    Instance *child = nullptr;
    int cid = 0;
    int outcome = RUN_LEAVE;

    uint8_t *const vmb = vm_base;
    uint32_t vlim = vm_limit();
    const uint32_t glo_a = vm_addr(globaldata);
    uint32_t bad_addr = 0, bad_pos = 0;
    int32_t bad_id = 0;
    bool want_value = false;
    // A called process runs as the next level while L is below this: the
    // last level when nothing in a call's entry needs instance_go (no entry
    // trace, no pre-execute hooks), else the first (no call does).
    // Refreshed after every instruction that can change these.
#define LEVEL_LIMIT() \
    (interp_inline_calls && debug_DCB <= 0 && !instance_pre_execute_hook_count ? levels + INLINE_CALL_LEVELS : levels)
    Level *level_limit = LEVEL_LIMIT();

    // The VM addresses of the level's instance's blocks (a live instance has
    // them all, as its record keeps them), under the names the handlers use.
#define loc_a (r->locals_at)
#define pri_a (r->privates_at)
#define pub_a (r->publics_at)
    // The stack bounds of the loop, from `r`.
#define INSTANCE_STATE() do { \
    stack0 = r->stack; \
    sp_top = stack0 + STACK_WORDS; \
} while (0)
    // The decoded code of `r`'s type, decoded again when stale.
#define FRESH_XCODE(tp) ({ \
    XCode *xc_ = (XCode *)(tp)->xcode; \
    if (UNLIKELY(!xc_ || (tp)->xcode_generation != interp_xcode_generation || xc_->proc != r->procdef || \
                 xc_->code != r->procdef->code || \
                 xc_->n * 4 != (uint32_t)(r->procdef->code ? r->procdef->code_size : 0))) { \
        xc_ = interp_xcode(r->procdef, (tp)->layout); \
        (tp)->xcode = xc_; \
        (tp)->xcode_generation = interp_xcode_generation; \
    } \
    xc_; })
    // The slots of the loop's mode. Whenever the loop is in the exact mode,
    // the level being run is on its exact slots (so a handler only found in
    // the fast slots runs only in the fast mode).
#define MODE_SLOTS(xc) (exact ? interp_xcode_exact(xc) : (xc)->fast)
#define FAST_SLOTS(xc) ((xc)->fast)
    // Level `L` moved from its fast slots to its exact ones at the same position.
#define TO_EXACT_SLOTS() do { \
    Slot *eb_ = interp_xcode_exact(L->xc); \
    ip = eb_ + (ip - L->base); \
    L->base = eb_; \
} while (0)
    // Fills level `L` from `r` (its saved ip and stack pointer).
#define LOAD_LEVEL() do { \
    TypePool *tp_ = (TypePool *)r->type_pool; \
    XCode *xc_ = FRESH_XCODE(tp_); \
    L->r = r; \
    L->xc = xc_; \
    L->base = MODE_SLOTS(xc_); \
    L->n = xc_->n; \
    L->id = r->live_id; \
    uint32_t start_ = xc_->n; \
    if (r->code && r->ip >= r->code && (uint64_t)(r->ip - r->code) <= xc_->n) start_ = (uint32_t)(r->ip - r->code); \
    ip = L->base + start_; \
    sp = r->stack_ptr; \
    INSTANCE_STATE(); \
} while (0)
    LOAD_LEVEL();
    // The caller's level again (L stepped back, r its instance), as it was
    // left for the level just ended.
#define RESUME_LEVEL() do { \
    ip = L->ip; \
    sp = L->sp; \
    INSTANCE_STATE(); \
} while (0)

#define DISPATCH() goto *ip->op
#define NEXT(k) do { ip += (k); DISPATCH(); } while (0)
#define OPND (ip->a)
#define OPNDU ((uint32_t)ip->a)
#define SAVE() do { r->ip = r->code ? r->code + (ip - L->base) : nullptr; r->stack_ptr = sp; } while (0)
#define PUSHCHK() do { if (UNLIKELY(sp >= sp_top)) goto err_stack; } while (0)
#define UNDERCHK() do { if (UNLIKELY(sp < stack0)) goto err_stack; } while (0)
#define VMP(addr, W) ({ uint32_t a_ = (uint32_t)(addr); \
    if (UNLIKELY(a_ - VM_FIRST_ADDRESS > vlim - (W))) { bad_addr = a_; goto err_mem; } vmb + a_; })
#define STATUS_STOPS() ({ int32_t st_ = r->locals[LOC_STATUS]; (st_ & STATUS_WAITING_MASK) || st_ == STATUS_KILLED; })
#define NEXT_STORE(k) do { ip += (k); ipool::note_writes(); if (UNLIKELY(STATUS_STOPS())) goto leave; DISPATCH(); } while (0)
#define NEXT_FULL(k) do { ip += (k); goto full_check; } while (0)
#define JUMP_TO(t) do { uint32_t t_ = (uint32_t)(t); if (UNLIKELY(t_ >= L->n)) { bad_pos = t_; goto err_code; } \
    ip = L->base + t_; DISPATCH(); } while (0)

    goto full_check;

    // ---- handler labels ----------------------------------------------------------
    // A handler serves the (base, modifier) pairs its label list names: AT
    // makes the label H_<base>_<modifier> for one pair, the groups below
    // name the modifiers that share one piece of code.
#define AT(b, mod) H_##b##_##mod:
#define MODS_32(F, b) F(b, INT) F(b, UNSIGNED)
#define MODS_16(F, b) F(b, SHORT) F(b, WORD)
#define MODS_8(F, b) F(b, CHAR) F(b, BYTE)
#define MODS_SIGNED(F, b) F(b, INT) F(b, SHORT) F(b, CHAR)
#define MODS_UNSIGNED(F, b) F(b, UNSIGNED) F(b, WORD) F(b, BYTE)
#define MODS_INT(F, b) F(b, INT)
#define MODS_FLOAT(F, b) F(b, FLOAT)
#define MODS_STRING(F, b) F(b, STRING)
#define AT_U(b, mod) U_##b##_##mod:
#define LABELS(GROUP, b) GROUP(AT, b)
#define LABELS_U(GROUP, b) GROUP(AT_U, b)
#define LABELS_(GROUP, b) LABELS(GROUP, b)

    // ---- addresses -------------------------------------------------------------
LABELS(ORV_MODSET_ALL, GLOBAL)  PUSHCHK(); *sp++ = (int32_t)(glo_a + OPNDU); NEXT(2);
LABELS(ORV_MODSET_ALL, LOCAL)   PUSHCHK(); *sp++ = (int32_t)(loc_a + OPNDU); NEXT(2);
LABELS(ORV_MODSET_ALL, PRIVATE) PUSHCHK(); *sp++ = (int32_t)(pri_a + OPNDU); NEXT(2);
LABELS(ORV_MODSET_ALL, PUBLIC)  PUSHCHK(); *sp++ = (int32_t)(pub_a + OPNDU); NEXT(2);
LABELS(ORV_MODSET_ALL, REMOTE) {
    Instance *t = instance_get(sp[-1]);
    if (UNLIKELY(!t)) { bad_id = sp[-1]; goto err_remote; }
    sp[-1] = (int32_t)(vm_addr(t->locals) + OPNDU);
    NEXT(2);
}
LABELS(ORV_MODSET_ALL, REMOTE_PUBLIC) {
    Instance *t = instance_get(sp[-1]);
    if (UNLIKELY(!t)) { bad_id = sp[-1]; goto err_remote; }
    sp[-1] = (int32_t)(vm_addr(t->publics) + OPNDU);
    NEXT(2);
}
LABELS(ORV_MODSET_ALL, INDEX) sp[-1] = add(sp[-1], OPND); NEXT(2);
H_ARRAY_INT: sp -= 1; UNDERCHK(); sp[-1] = add(sp[-1], mul(sp[0], OPND)); NEXT(2);

    // ---- loads -----------------------------------------------------------------
    // K names a load: its width, its widening and the modifiers it serves.
#define W_L32 4
#define W_L16S 2
#define W_L16U 2
#define W_L8S 1
#define W_L8U 1
#define W_LSTR 4
#define LD_L32(p) ld32(p)
#define LD_L16S(p) ld16s(p)
#define LD_L16U(p) ld16u(p)
#define LD_L8S(p) ld8s(p)
#define LD_L8U(p) ld8u(p)
#define LD_LSTR(p) kept(ld32(p))
#define MODS_L32(F, b) F(b, INT) F(b, UNSIGNED) F(b, FLOAT)
#define MODS_L16S(F, b) F(b, SHORT)
#define MODS_L16U(F, b) F(b, WORD)
#define MODS_L8S(F, b) F(b, CHAR)
#define MODS_L8U(F, b) F(b, BYTE)
#define MODS_LSTR(F, b) F(b, STRING)
#define FOR_LOADS(M, ...) M(__VA_ARGS__, L32) M(__VA_ARGS__, L16S) M(__VA_ARGS__, L16U) \
    M(__VA_ARGS__, L8S) M(__VA_ARGS__, L8U) M(__VA_ARGS__, LSTR)
#define DEF_GET_V(V, OP, BASEA, K) \
LABELS_##V(MODS_##K, OP) { PUSHCHK(); const uint8_t *p_ = VMP_##V((BASEA) + OPNDU, W_##K); *sp++ = LD_##K(p_); NEXT(2); }
#define DEF_GET(OP, BASEA, K) DEF_GET_V(, OP, BASEA, K)
#define DEF_GET_REMOTE(OP, FIELD, K) \
LABELS(MODS_##K, OP) { Instance *t = instance_get(sp[-1]); if (UNLIKELY(!t)) { bad_id = sp[-1]; goto err_remote; } \
    const uint8_t *p_ = VMP(vm_addr(t->FIELD) + OPNDU, W_##K); sp[-1] = LD_##K(p_); NEXT(2); }
#define DEF_PTR(OP, K) \
LABELS(MODS_##K, OP) { const uint8_t *p_ = VMP(sp[-1], W_##K); sp[-1] = LD_##K(p_); NEXT(1); }
    FOR_LOADS(DEF_GET, GET_GLOBAL, glo_a)
    FOR_LOADS(DEF_GET, GET_LOCAL, loc_a)
    FOR_LOADS(DEF_GET, GET_PRIVATE, pri_a)
    FOR_LOADS(DEF_GET_V, U, GET_PRIVATE, pri_a)
    FOR_LOADS(DEF_GET, GET_PUBLIC, pub_a)
    FOR_LOADS(DEF_GET_REMOTE, GET_REMOTE, locals)
    FOR_LOADS(DEF_GET_REMOTE, GET_REMOTE_PUBLIC, publics)
    FOR_LOADS(DEF_PTR, PTR)

    // ---- stores ----------------------------------------------------------------
#define W_S32 4
#define W_S16 2
#define W_S8 1
#define W_SSTR 4
#define ST_S32(p, v) st32(p, v)
#define ST_S16(p, v) st16(p, v)
#define ST_S8(p, v) st8(p, v)
#define ST_SSTR(p, v) do { string_discard(ld32(p)); st32(p, v); } while (0)
#define MODS_S32(F, b) F(b, INT) F(b, UNSIGNED) F(b, FLOAT)
#define MODS_S16 MODS_16
#define MODS_S8 MODS_8
#define MODS_SSTR MODS_STRING
#define FOR_STORES(M, ...) M(__VA_ARGS__, S32) M(__VA_ARGS__, S16) M(__VA_ARGS__, S8) M(__VA_ARGS__, SSTR)
#define DEF_LET(OP, POPS, K) \
LABELS(MODS_##K, OP) { uint8_t *p_ = VMP(sp[-2], W_##K); ST_##K(p_, sp[-1]); sp -= (POPS); UNDERCHK(); NEXT_STORE(1); }
    FOR_STORES(DEF_LET, LET, 1)
    FOR_STORES(DEF_LET, LETNP, 2)

    // ---- compound assignment ----------------------------------------------------
    // v: the variable's value widened to an int, b: the right-hand side.
#define DEF_VAR(LBLS, W, LD, ST, EXPR) \
LBLS { uint8_t *p_ = VMP(sp[-2], W); int32_t v = LD(p_); int32_t b = sp[-1]; (void)v; (void)b; \
    ST(p_, (EXPR)); sp -= 1; UNDERCHK(); NEXT_STORE(1); }
#define DEF_VAR_W(OP, EXPR) \
    DEF_VAR(LABELS(MODS_32, OP), 4, ld32, st32, EXPR) DEF_VAR(LABELS(MODS_16, OP), 2, ld16s, st16, EXPR) \
    DEF_VAR(LABELS(MODS_8, OP), 1, ld8u, st8, EXPR)
#define DEF_VAR_F(OP, FEXPR) \
    DEF_VAR(H_##OP##_FLOAT:, 4, ld32, st32, bits(f32(v) FEXPR f32(b)))
    DEF_VAR_W(VARADD, add(v, b)) DEF_VAR_F(VARADD, +)
    DEF_VAR_W(VARSUB, sub(v, b)) DEF_VAR_F(VARSUB, -)
    DEF_VAR_W(VARMUL, mul(v, b)) DEF_VAR_F(VARMUL, *)
    DEF_VAR_F(VARDIV, /)
    DEF_VAR_W(VARAND, v & b) DEF_VAR_W(VAROR, v | b) DEF_VAR_W(VARXOR, v ^ b)
    DEF_VAR_W(VARROL, shl(v, b))
    DEF_VAR(H_VARROR_INT:, 4, ld32, st32, sar(v, b))
    DEF_VAR(H_VARROR_UNSIGNED:, 4, ld32, st32, shr(v, b))
    DEF_VAR(H_VARROR_SHORT:, 2, ld16s, st16, sar(v, b))
    DEF_VAR(H_VARROR_WORD:, 2, ld16u, st16, shr(v, b))
    DEF_VAR(H_VARROR_CHAR:, 1, ld8s, st8, sar(v, b))
    DEF_VAR(H_VARROR_BYTE:, 1, ld8u, st8, shr(v, b))
    // Division: signed for 32- and 16-bit variables, unsigned for 8-bit ones;
    // the divisor's own width decides whether it is zero.
#define DEF_VARDIV(LBLS, W, LD, ST, DIVISOR, FN) \
LBLS { uint8_t *p_ = VMP(sp[-2], W); int32_t v = LD(p_); int32_t d = (DIVISOR); \
    if (UNLIKELY(!d)) { goto err_div; } ST(p_, FN(v, d)); sp -= 1; UNDERCHK(); NEXT_STORE(1); }
#define DEF_VARDIV_W(OP, SFN, UFN) \
    DEF_VARDIV(LABELS(MODS_32, OP), 4, ld32, st32, sp[-1], SFN) \
    DEF_VARDIV(LABELS(MODS_16, OP), 2, ld16s, st16, (int16_t)sp[-1], SFN) \
    DEF_VARDIV(LABELS(MODS_8, OP), 1, ld8u, st8, (uint8_t)sp[-1], UFN)
    DEF_VARDIV_W(VARDIV, sdiv, udiv)
    DEF_VARDIV_W(VARMOD, smod, umod)
H_VARADD_STRING: {
    uint8_t *p_ = VMP(sp[-2], 4);
    int32_t old = ld32(p_), b = sp[-1];
    int32_t s = kept(string_add(old, b));
    string_discard(old);
    string_discard(b);
    st32(p_, s);
    sp -= 1; UNDERCHK();
    NEXT_STORE(1);
}

    // ---- increments ------------------------------------------------------------
#define DEF_INC(LBLS, W, LD, ST, STEP) \
LBLS { uint8_t *p_ = VMP(sp[-1], W); ST(p_, STEP(LD(p_), OPND)); NEXT_STORE(2); }
#define DEF_INC_W(OP, STEP) DEF_INC(LABELS(MODS_32, OP), 4, ld32, st32, STEP) \
    DEF_INC(LABELS(MODS_16, OP), 2, ld16s, st16, STEP) DEF_INC(LABELS(MODS_8, OP), 1, ld8u, st8, STEP)
    DEF_INC_W(INC, add) DEF_INC_W(DEC, sub)
H_INC_FLOAT: { uint8_t *p_ = VMP(sp[-1], 4); st32(p_, bits(f32(ld32(p_)) + (float)OPND)); NEXT_STORE(2); }
H_DEC_FLOAT: { uint8_t *p_ = VMP(sp[-1], 4); st32(p_, bits(f32(ld32(p_)) - (float)OPND)); NEXT_STORE(2); }
    // The value left is the updated variable widened (16-bit sign-extended,
    // 8-bit zero-extended) with the step undone; FLOAT leaves the old value.
#define DEF_POST(LBLS, W, ST, WIDEN, STEP, UNDO) \
LBLS { uint8_t *p_ = VMP(sp[-1], W); int32_t nv = STEP(ld32_w##W(p_), OPND); ST(p_, nv); \
    sp[-1] = UNDO(WIDEN(nv), OPND); NEXT_STORE(2); }
#define ld32_w4(p) ld32(p)
#define ld32_w2(p) ld16s(p)
#define ld32_w1(p) ld8u(p)
#define WIDEN32(v) (v)
#define WIDEN16(v) ((int32_t)(int16_t)(v))
#define WIDEN8(v) ((int32_t)(uint8_t)(v))
#define DEF_POST_W(OP, STEP, UNDO) DEF_POST(LABELS(MODS_32, OP), 4, st32, WIDEN32, STEP, UNDO) \
    DEF_POST(LABELS(MODS_16, OP), 2, st16, WIDEN16, STEP, UNDO) DEF_POST(LABELS(MODS_8, OP), 1, st8, WIDEN8, STEP, UNDO)
    DEF_POST_W(POSTINC, add, sub) DEF_POST_W(POSTDEC, sub, add)
H_POSTINC_FLOAT: { uint8_t *p_ = VMP(sp[-1], 4); int32_t old = ld32(p_); st32(p_, bits(f32(old) + (float)OPND));
    sp[-1] = old; NEXT_STORE(2); }
H_POSTDEC_FLOAT: { uint8_t *p_ = VMP(sp[-1], 4); int32_t old = ld32(p_); st32(p_, bits(f32(old) - (float)OPND));
    sp[-1] = old; NEXT_STORE(2); }

    // ---- arithmetic and logic on the stack ----------------------------------------
#define DEF_BIN(LBLS, EXPR) \
LBLS { sp -= 1; UNDERCHK(); int32_t a = sp[-1], b = sp[0]; (void)a; (void)b; sp[-1] = (EXPR); NEXT(1); }
#define DEF_BIN_DIV(LBLS, EXPR) \
LBLS { sp -= 1; UNDERCHK(); int32_t a = sp[-1], b = sp[0]; if (UNLIKELY(!b)) { goto err_div; } sp[-1] = (EXPR); NEXT(1); }
#define DEF_BIN_STR(LBLS, EXPR) \
LBLS { sp -= 1; UNDERCHK(); int32_t a = sp[-1], b = sp[0]; int32_t res = (EXPR); \
    string_discard(a); string_discard(b); sp[-1] = res; NEXT(1); }
#define DEF_UN(LBLS, EXPR) LBLS { int32_t a = sp[-1]; sp[-1] = (EXPR); NEXT(1); }
    // The integer operators (one definition each, shared with the fused
    // handlers): the modifiers each one serves.
#define BIN_MODS_ADD MODS_INT
#define BIN_MODS_SUB MODS_INT
#define BIN_MODS_MUL ORV_MODSET_INTEGERS
#define BIN_MODS_DIV MODS_SIGNED
#define BIN_MODS_MOD MODS_SIGNED
#define BIN_MODS_BAND MODS_32
#define BIN_MODS_BOR MODS_32
#define BIN_MODS_BXOR MODS_32
#define BIN_MODS_EQ MODS_INT
#define BIN_MODS_NE MODS_INT
#define BIN_MODS_LT MODS_INT
#define BIN_MODS_GT MODS_INT
#define BIN_MODS_LTE MODS_INT
#define BIN_MODS_GTE MODS_INT
#define DEF_INT_BIN(op, _, EXPR, DIVIDES) \
LABELS(BIN_MODS_##op, op) { sp -= 1; UNDERCHK(); int32_t a = sp[-1], b = sp[0]; \
    if (DIVIDES && UNLIKELY(!b)) { goto err_div; } sp[-1] = (EXPR); NEXT(1); }
    ORV_FUSED_BINOPS(DEF_INT_BIN)
    DEF_BIN(H_ADD_FLOAT:, bits(f32(a) + f32(b)))
    DEF_BIN_STR(H_ADD_STRING:, kept(string_add(a, b)))
    DEF_BIN(H_SUB_FLOAT:, bits(f32(a) - f32(b)))
    DEF_BIN(H_MUL_FLOAT:, bits(f32(a) * f32(b)))
    DEF_BIN_DIV(LABELS(MODS_UNSIGNED, DIV), udiv(a, b)) DEF_BIN(H_DIV_FLOAT:, bits(f32(a) / f32(b)))
    DEF_BIN_DIV(LABELS(MODS_UNSIGNED, MOD), umod(a, b))
    DEF_UN(LABELS(MODS_32, NEG), neg(a)) DEF_UN(H_NEG_FLOAT:, (int32_t)((uint32_t)a ^ 0x80000000u))
    DEF_UN(LABELS(MODS_32, NOT), a == 0) DEF_UN(H_NOT_FLOAT:, bits(f32(a) == 0.0f ? 1.0f : 0.0f))
    DEF_BIN(H_AND_INT:, a != 0 && b != 0) DEF_BIN(H_OR_INT:, a != 0 || b != 0) DEF_BIN(H_XOR_INT:, (a != 0) != (b != 0))
    DEF_UN(H_BNOT_INT:, ~a) DEF_UN(H_BNOT_UNSIGNED:, ~a)
    DEF_UN(H_BNOT_SHORT:, (int32_t)(int16_t)~a) DEF_UN(H_BNOT_CHAR:, (int32_t)(int8_t)~a)
    DEF_UN(H_BNOT_WORD:, ~a & 0xFFFF) DEF_UN(H_BNOT_BYTE:, ~a & 0xFF)
    DEF_BIN(H_ROL_INT:, shl(a, b)) DEF_BIN(H_ROL_UNSIGNED:, shl(a, b))
    DEF_BIN(H_ROL_SHORT:, shl((int16_t)a, b)) DEF_BIN(H_ROL_CHAR:, shl((int8_t)a, b))
    DEF_BIN(H_ROL_WORD:, shl(a, b) & 0xFFFF) DEF_BIN(H_ROL_BYTE:, shl(a, b) & 0xFF)
    DEF_BIN(H_ROR_INT:, sar(a, b)) DEF_BIN(H_ROR_UNSIGNED:, shr(a, b))
    DEF_BIN(H_ROR_SHORT:, sar((int16_t)a, b)) DEF_BIN(H_ROR_CHAR:, sar((int8_t)a, b))
    DEF_BIN(H_ROR_WORD:, shr(a & 0xFFFF, b)) DEF_BIN(H_ROR_BYTE:, shr(a & 0xFF, b))

    // ---- comparisons (INT in the operator table above) -----------------------------
#define DEF_CMP(OP, IOP, FFN) \
    DEF_BIN(H_##OP##_FLOAT:, FFN(f32(a), f32(b))) DEF_BIN_STR(H_##OP##_STRING:, string_comp(a, b) IOP 0)
#define DEF_CMP_U(OP, IOP) DEF_BIN(H_##OP##_UNSIGNED:, (uint32_t)a IOP (uint32_t)b)
#define fne(x, y) (!feq(x, y))
    DEF_CMP(EQ, ==, feq) DEF_CMP(NE, !=, fne) DEF_CMP(GT, >, fgt) DEF_CMP(LT, <, flt)
    DEF_CMP(GTE, >=, fgte) DEF_CMP(LTE, <=, flte)
    DEF_CMP_U(GT, >) DEF_CMP_U(LT, <) DEF_CMP_U(GTE, >=) DEF_CMP_U(LTE, <=)

    // ---- conversions (operand: depth of the slot) ------------------------------------
#define DEF_CONV(LBLS, EXPR) \
LBLS { if (UNLIKELY((uint64_t)OPNDU >= (uint64_t)(sp - stack0))) goto err_stack; \
    int32_t *slot = sp - 1 - OPNDU; int32_t a = *slot; *slot = (EXPR); NEXT(2); }
    DEF_CONV(LABELS(MODS_32, INT2FLOAT), bits((float)a))
    DEF_CONV(H_INT2FLOAT_WORD:, bits((float)(a & 0xFFFF)))
    DEF_CONV(H_INT2FLOAT_BYTE:, bits((float)(a & 0xFF)))
    DEF_CONV(H_FLOAT2INT_INT:, float_to_int_trunc(f32(a)))
    DEF_CONV(LABELS(MODS_32, INT2WORD), a & 0xFFFF)
    DEF_CONV(LABELS(MODS_32, INT2BYTE), a & 0xFF)
    DEF_CONV(LABELS(MODS_SIGNED, INT2STR), kept(string_itoa(a)))
    DEF_CONV(LABELS(MODS_UNSIGNED, INT2STR), kept(string_uitoa((uint32_t)a)))
    DEF_CONV(H_FLOAT2STR_INT:, kept(string_ftoa(f32(a))))
    DEF_CONV(H_POINTER2STR_INT:, kept(string_ptoa((uint32_t)a)))
    DEF_CONV(H_CHR2STR_INT:, chr_to_str(a))
    DEF_CONV(H_STR2INT_INT:, str_to_int(a))
    DEF_CONV(H_STR2FLOAT_INT:, str_to_float(a))
    DEF_CONV(H_STR2CHR_INT:, str_to_chr(a))
H_A2STR_INT: {
    if (UNLIKELY((uint64_t)OPNDU >= (uint64_t)(sp - stack0))) goto err_stack;
    int32_t *slot = sp - 1 - OPNDU;
    const uint8_t *p_ = VMP(*slot, 1);
    *slot = array_to_str(p_, vlim + VM_FIRST_ADDRESS - (uint32_t)*slot);
    NEXT(2);
}

    // ---- character arrays -------------------------------------------------------------
H_STR2A_INT: {
    uint32_t a = (uint32_t)sp[-2];
    if (UNLIKELY(!vm_range_ok(a, (uint64_t)OPNDU + 1, vlim))) { bad_addr = a; goto err_mem; }
    str_to_array(vmb + a, sp[-1], OPNDU);
    sp[-2] = sp[-1];
    sp -= 1; UNDERCHK();
    NEXT_STORE(2);
}
H_STRACAT_INT: {
    uint32_t a = (uint32_t)sp[-2];
    if (UNLIKELY(OPNDU && !vm_range_ok(a, OPNDU, vlim))) { bad_addr = a; goto err_mem; }
    str_cat_array(vmb + a, sp[-1], OPNDU);
    sp[-2] = sp[-1];
    sp -= 1; UNDERCHK();
    NEXT_STORE(2);
}
H_STRI2CHR_INT: {
    sp -= 1; UNDERCHK();
    int32_t s = sp[-1];
    int32_t c = string_char(s, sp[0]);
    string_discard(s);
    sp[-1] = c;
    NEXT(1);
}

    // ---- stack --------------------------------------------------------------------------
H_PUSH_INT: PUSHCHK(); *sp++ = OPND; NEXT(2);
H_PUSH_STRING: PUSHCHK(); *sp++ = kept(OPND); NEXT(2);
H_POP_INT: sp -= 1; UNDERCHK(); NEXT(1);
H_POP_STRING: sp -= 1; UNDERCHK(); string_discard(sp[0]); NEXT(1);
H_DUP_INT: PUSHCHK(); sp[0] = sp[-1]; sp += 1; NEXT(1);

    // ---- switch ---------------------------------------------------------------------------
H_SWITCH_INT: sp -= 1; UNDERCHK(); r->switch_value = sp[0]; r->case_state = 0; NEXT(1);
H_SWITCH_STRING:
    sp -= 1; UNDERCHK();
    string_discard(r->switch_string);
    r->switch_string = sp[0];
    r->case_state = 0;
    NEXT(1);
H_CASE_INT: sp -= 1; UNDERCHK(); if (sp[0] == r->switch_value) r->case_state = 2; NEXT(1);
H_CASE_STRING:
    sp -= 1; UNDERCHK();
    if (string_comp(sp[0], r->switch_string) == 0) r->case_state = 2;
    string_discard(sp[0]);
    NEXT(1);
H_CASE_R_INT: {
    sp -= 2; UNDERCHK();
    int32_t lo = sp[0], hi = sp[1];
    if (lo <= r->switch_value && r->switch_value <= hi) r->case_state = 1;
    NEXT(1);
}
H_CASE_R_STRING: {
    sp -= 2; UNDERCHK();
    int32_t lo = sp[0], hi = sp[1];
    if (string_comp(lo, r->switch_string) <= 0 && string_comp(r->switch_string, hi) <= 0) r->case_state = 1;
    string_discard(lo);
    string_discard(hi);
    NEXT(1);
}
H_JNOCASE_INT: if (r->case_state > 0) NEXT(2); JUMP_TO(OPND);

    // ---- jumps ------------------------------------------------------------------------------
H_JUMP_INT: JUMP_TO(OPND);
H_JFALSE_INT: sp -= 1; UNDERCHK(); if (!sp[0]) JUMP_TO(OPND); NEXT(2);
H_JTRUE_INT: sp -= 1; UNDERCHK(); if (sp[0]) JUMP_TO(OPND); NEXT(2);
H_JTFALSE_INT: if (!sp[-1]) JUMP_TO(OPND); NEXT(2);
H_JTTRUE_INT: if (sp[-1]) JUMP_TO(OPND); NEXT(2);
H_MN_NCALL_INT:
    PUSHCHK();
    *sp++ = (int32_t)(ip - L->base + 2);
    r->ncall_depth++;
    JUMP_TO(OPND);
H_MN_EXITHNDLR_INT: r->exit_entry = OPND; NEXT(2);
H_MN_ERRHNDLR_INT: r->error_entry = OPND; NEXT(2);

    // ---- leaving the slice ----------------------------------------------------------------
ncall_return: {
    sp -= 1; UNDERCHK();
    r->ncall_depth--;
    JUMP_TO(sp[0]);
}
H_END_INT:
    if (r->ncall_depth > 0) goto ncall_return;
    goto finish_level;
H_RETURN_INT:
    if (r->ncall_depth > 0) goto ncall_return;
    sp -= 1; UNDERCHK();
    L->result = sp[0];
    goto finish_level;
    // A called process that ends while nothing outside the interpreter has
    // seen it (still the newest pending instance) and has no exit handler
    // is finished here as interp_leave would finish it: its waiting caller
    // gets the result and the instance is unmade; its caller continues.
    // (Its status word would say killed, as it does on the way through
    // interp_leave, but nothing can read the word before creation sets it
    // again.)
finish_level:
    outcome = RUN_FINISH;
    if (L == levels || r->exit_entry != 0 || !instance_is_newest_pending(r)) {
        if (r->locals[LOC_STATUS] != STATUS_DEAD) r->locals[LOC_STATUS] = STATUS_KILLED;
        SAVE();
        goto level_done;
    }
    instance_call_end(r);
    if (UNLIKELY(debug_next && trace_sentence != -1)) {
        force_debug = 1;
        debug_next = 0;
    }
    {
        // The caller's level again. Nothing outside the interpreter ran
        // since the call (the child stayed pending), so the caller is alive,
        // still the child's waiting caller, and the mode, the inline state
        // and the VM limit are unchanged; the child is gone. A caller still
        // waiting gets the result in the word its CALL reserved.
        int32_t result_ = L->result;
        L--;
        r = L->r;
        RESUME_LEVEL();
        int32_t st_ = r->locals[LOC_STATUS];
        if (st_ & STATUS_WAITING_MASK) {
            if (stack0[0] & STACK_RETURN_VALUE) sp[-1] = result_;
            r->locals[LOC_STATUS] = st_ &= ~STATUS_WAITING_MASK;
        }
        if (UNLIKELY(must_exit || st_ == STATUS_KILLED)) goto leave;
        DISPATCH();
    }
H_FRAME_INT:
    sp -= 1; UNDERCHK();
    r->locals[LOC_FRAME_SHARE] = add(r->locals[LOC_FRAME_SHARE], sp[0]);
    ip += 1;
    // A process (not a function) hands its caller its id at its first FRAME.
    if (!(r->procdef->flags & PROC_FLAG_WAIT_RETURN)) ilist::wake_waiting_caller(r, LOCWORD(r, LOC_ID));
    goto leave;

    // ---- processes and system functions ------------------------------------------------------
    // The plain handlers check the process type; the fast array holds the
    // K forms wherever the decoder found the type among the image's.
H_CALL_INT: want_value = true; goto call_checked;
H_PROCESS_INT: want_value = false; goto call_checked;
call_checked:
    if (UNLIKELY(!((uint32_t)OPND < (uint32_t)procdef_count && procs))) { SAVE(); runtime_error(r, "Unknown process"); }
    goto call_process;
    // The caller's side of a call of `child`, made with its arguments `np`
    // words deep (passed): the arguments popped, the caller waiting with a
    // word for the result when WANT, its stack pointer saved (its position
    // stays in its level record until the level is left).
#define CALLER_WAITS(np, WANT) do { \
    sp -= (np); \
    r->locals[LOC_STATUS] |= STATUS_WAITING_MASK; \
    child->waiting_caller = r; \
    child->waiting_caller_id = L->id; \
    if (WANT) { \
        stack0[0] |= STACK_RETURN_VALUE; \
        *sp++ = 0; \
    } else { \
        stack0[0] &= ~STACK_RETURN_VALUE; \
    } \
    ip += 2; \
    r->stack_ptr = sp; \
    cid = child->live_id; \
} while (0)
    // The child's slice as the next level, up to its first instruction:
    // instance_go's entry steps but the debugger's (break flags) and the
    // checks before an instruction. BASE(xc) picks the slots of the mode.
#define ENTER_LEVEL(BASE) do { \
    L->ip = ip; \
    L->sp = sp; \
    L++; \
    r = child; \
    L->result = cid; \
    trace_sentence = -1; \
    TypePool *tp_ = (TypePool *)r->type_pool; \
    XCode *xc_ = (XCode *)tp_->xcode; \
    if (UNLIKELY(tp_->xcode_generation != interp_xcode_generation)) { \
        LOAD_LEVEL(); \
    } else { \
        L->r = r; \
        L->xc = xc_; \
        L->base = BASE(xc_); \
        L->n = xc_->n; \
        L->id = cid; \
        ip = L->base;   /* a new instance starts at its code */ \
        sp = r->stack_ptr; \
        INSTANCE_STATE(); \
    } \
} while (0)
    // A call whose child is made pending and runs as the next level, when
    // it can (else the general path below). The new child is running, its
    // break flag clear, and no code outside the interpreter ran since the
    // caller's last check.
    // NP: the number of parameters when the decoder found the type's
    // private data holding them all (pass_words), else -1.
#define CALL_K(WANT, NP) { \
    ProcDef *pd = &procs[OPND]; \
    int np = NP >= 0 ? NP : pd->params > 0 ? pd->params : 0; \
    if (UNLIKELY(np > sp - stack0)) goto err_stack; \
    if (WANT && UNLIKELY(!np && sp >= sp_top)) goto err_stack;   /* room for the result */ \
    if (UNLIKELY(L >= level_limit)) { \
        want_value = WANT; \
        goto call_process; \
    } \
    child = instance_call_make(pd, r); \
    if (UNLIKELY(!child)) goto err_no_id; \
    if (NP >= 0) pass_words<(NP >= 0 ? NP : 0)>(child, sp - np); \
    else pass_arguments(child, sp - np); \
    CALLER_WAITS(np, WANT); \
    if (pd->break_flag && child != trace_instance) debug_next = 1; \
    ENTER_LEVEL(FAST_SLOTS); \
    vlim = vm_limit(); \
    DISPATCH(); \
}
F_CALL_K: CALL_K(true, -1)
F_PROCESS_K: CALL_K(false, -1)
#define DEF_CALL_N(n) F_CALL_K##n: CALL_K(true, n)
    CALL_K_PARAM_COUNTS(DEF_CALL_N)
call_process: {
    ProcDef *pd = &procs[OPND];
    int np = pd->params > 0 ? pd->params : 0;
    if (UNLIKELY(np > sp - stack0)) goto err_stack;
    if (UNLIKELY(want_value && !np && sp >= sp_top)) goto err_stack;   // room for the result
    // A child run as the next level stays pending (unfiled) until something
    // could look for it; see instance_call_make. Only a nested loop uses
    // native stack.
    bool as_level = L < level_limit;
    if (UNLIKELY(!as_level && native_stack_exhausted())) { SAVE(); runtime_error(r, "Call nesting too deep"); }
    child = as_level ? instance_call_make(pd, r) : instance_new(pd, r);
    if (UNLIKELY(!child)) goto err_no_id;
    pass_arguments(child, sp - np);
    if (want_value) CALLER_WAITS(np, true);
    else CALLER_WAITS(np, false);
    r->ip = r->code + (ip - L->base);   // SAVE(): a level that runs a CALL has code
    if (as_level) {
        if ((child->break_flag || pd->break_flag) && child != trace_instance) debug_next = 1;
        ENTER_LEVEL(MODE_SLOTS);
        vlim = vm_limit();
        DISPATCH();
    }
    call_depth++;
    instance_go(child);
    call_depth--;
    goto child_done;
}
err_no_id: {
    ProcDef *pd = &procs[OPND];   // the CALL or PROCESS, before it moved on
    SAVE();
    runtime_error(r, "No free process id to start %s", pd->name ? pd->name : "(?)");
}
    // The caller again, after its child's slice. A finished child leaves
    // the caller running; a child still alive keeps the caller waiting
    // unless the caller was woken meanwhile (then it no longer waits for
    // that child). A caller that is gone ends this run.
child_done: {
    if (UNLIKELY(!instance_is(r, L->id))) {
        outcome = RUN_GONE;
        goto level_done;
    }
    int32_t st = r->locals[LOC_STATUS];
    if (!instance_is(child, cid)) {
        r->locals[LOC_STATUS] = st & ~STATUS_WAITING_MASK;
    } else if (!(st & STATUS_WAITING_MASK) && st != STATUS_SLEEPING && st != STATUS_FROZEN) {
        ilist::set_waiting_caller(child, nullptr);
    } else {
        SAVE();
        outcome = RUN_SUSPEND;
        goto level_done;
    }
    goto full_check;
}
H_SYSCALL_INT: want_value = true; goto call_system;
H_SYSPROC_INT: want_value = false; goto call_system;
call_system: {
    SysProc *p = sysproc_get(OPND);
    if (UNLIKELY(!p)) { SAVE(); runtime_error(r, want_value ? "Unknown system function" : "Unknown system process"); }
    int np = p->params > 0 ? p->params : 0;
    if (UNLIKELY(np > sp - stack0)) goto err_stack;
    sp -= np;
    ip += 2;
    SAVE();
    ilist::file_pending();   // system functions may look instances up
    ipool::note_writes();
    int32_t res = p->func(r, sp);
    if (UNLIKELY(!instance_is(r, L->id))) {
        outcome = RUN_GONE;
        goto level_done;
    }
    if (want_value) {
        PUSHCHK();
        *sp++ = res;
    }
    goto full_check;
}
H_CLONE_INT: {
    uint32_t t = OPNDU;
    if (UNLIKELY(t >= L->n)) { bad_pos = t; goto err_code; }
    ip += 2;
    SAVE();
    if (UNLIKELY(!instance_duplicate(r))) runtime_error(r, "No free process id to clone");
    if (UNLIKELY(!instance_is(r, L->id))) {
        outcome = RUN_GONE;
        goto level_done;
    }
    ip = L->base + t;
    goto full_check;
}
H_TYPE_INT: {
    ProcDef *pd = procdef_get(OPND);
    if (UNLIKELY(!pd)) { SAVE(); runtime_error(r, "Invalid type"); }
    PUSHCHK();
    *sp++ = pd->type;
    NEXT(2);
}

    // ---- debugging -------------------------------------------------------------------------
H_DEBUG_INT:
    if (dcb.data.source_file_count) {
        if (debug_DCB > 0)
            SDL_Log("\n::: DEBUG from %s(%d)\n", r->procdef->name ? r->procdef->name : "(?)", r->locals[LOC_ID]);
        debug_next = 1;
    }
    NEXT_FULL(1);
H_SENTENCE_INT:
    if (!exact && debug_DCB >= 1) mnemonic_dump((int)ip->w, OPND);
    trace_sentence = OPND;
    trace_instance = r;
    ip += 2;
    if (UNLIKELY(debug_next && trace_sentence != -1)) {
        force_debug = 1;
        debug_next = 0;
        goto leave;
    }
    DISPATCH();

    // ---- fused sequences (fast array only) ---------------------------------------------------
    // Each falls back to its plain first instruction when the sequence
    // could stop part-way (stack limits), so outcomes are those of the
    // plain instructions.
#define BLKA_PRIVATE pri_a
#define BLKA_LOCAL loc_a
#define BLKA_PUBLIC pub_a
#define BLKA_GLOBAL glo_a
    // The operators come from the one table of integer operators
    // (ORV_FUSED_BINOPS): `a` and `b` are the operands, a zero `b` stops a
    // dividing operator with the plain instruction's error.
    // The error is reported at the operator, AT slots into the sequence.
#define ZERO_CHECK(DIVIDES, AT) if (DIVIDES && UNLIKELY(!b)) { ip += (AT); goto err_div; }
    // PUSH k; op  ->  top = top op k
#define DEF_F_BK(op, _, EXPR, DIVIDES) \
F_BK_##op: { if (UNLIKELY(sp >= sp_top || sp <= stack0)) goto H_PUSH_INT; \
    int32_t a = sp[-1], b = OPND; ZERO_CHECK(DIVIDES, 2) sp[-1] = (EXPR); NEXT(3); }
    ORV_FUSED_BINOPS(DEF_F_BK)
    // GET_<blk>.INT o; op  ->  top = top op variable
#define DEF_F_BM(op, V, blk, EXPR, DIVIDES) \
V##F_BM_##blk##_##op: { if (UNLIKELY(sp >= sp_top || sp <= stack0)) goto H_GET_##blk##_INT; \
    int32_t a = sp[-1], b = ld32(VMP_##V(BLKA_##blk + OPNDU, 4)); ZERO_CHECK(DIVIDES, 2) sp[-1] = (EXPR); NEXT(3); }
#define DEF_F_BM_ROW(V, blk) ORV_FUSED_BINOPS_WITH(DEF_F_BM, V, blk)
    FOR_FORMS(DEF_F_BM_ROW)
    // GET_<blk>.INT o; PUSH k; op  ->  push variable op k
#define DEF_F_MK(op, V, blk, EXPR, DIVIDES) \
V##F_MK_##blk##_##op: { if (UNLIKELY(sp + 1 >= sp_top)) goto H_GET_##blk##_INT; \
    int32_t a = ld32(VMP_##V(BLKA_##blk + OPNDU, 4)), b = ip[2].a; ZERO_CHECK(DIVIDES, 4) *sp++ = (EXPR); NEXT(5); }
#define DEF_F_MK_ROW(V, blk) ORV_FUSED_BINOPS_WITH(DEF_F_MK, V, blk)
    FOR_FORMS(DEF_F_MK_ROW)
    // GET_<b1>.INT o1; GET_<b2>.INT o2; op  ->  push variable op variable
#define DEF_F_G2OP(op, V, b1, b2, EXPR, DIVIDES) \
V##F_G2OP_##b1##_##b2##_##op: { if (UNLIKELY(sp + 1 >= sp_top)) goto H_GET_##b1##_INT; \
    int32_t a = ld32(VMP_##V(BLKA_##b1 + OPNDU, 4)); ip += 2; int32_t b = ld32(VMP_##V(BLKA_##b2 + OPNDU, 4)); \
    ZERO_CHECK(DIVIDES, 2) *sp++ = (EXPR); NEXT(3); }
    ORV_INT_ARITH_WITH(DEF_F_G2OP, , PRIVATE, PRIVATE) ORV_INT_ARITH_WITH(DEF_F_G2OP, U, PRIVATE, PRIVATE)
    // Compare and branch: the JFALSE form jumps when the comparison is
    // false (JUMPS_F), the JTRUE form (label suffix T) when it is true.
#define JUMPS_F(x) !(x)
#define JUMPS_T(x) (x)
    // op; JFALSE/JTRUE t   (two stack words)
#define DEF_F_CJ(op, S, EXPR, DIVIDES) \
F_CJ##S##_##op: { if (UNLIKELY(sp - 2 < stack0)) goto H_##op##_INT; int32_t a = sp[-2], b = sp[-1]; sp -= 2; \
    if (JUMPS_##S(EXPR)) { JUMP_TO(ip[1].a); } NEXT(3); }
    // PUSH k; op; JFALSE/JTRUE t
#define DEF_F_CKJ(op, S, EXPR, DIVIDES) \
F_CKJ##S##_##op: { if (UNLIKELY(sp >= sp_top || sp - 1 < stack0)) goto H_PUSH_INT; int32_t a = sp[-1], b = OPND; \
    sp -= 1; if (JUMPS_##S(EXPR)) { JUMP_TO(ip[3].a); } NEXT(5); }
    // GET_<blk>.INT o; PUSH k; op; JFALSE/JTRUE t
#define DEF_F_CMKJ(op, V, blk, S, EXPR, DIVIDES) \
V##F_CMKJ##S##_##blk##_##op: { if (UNLIKELY(sp + 1 >= sp_top)) goto H_GET_##blk##_INT; \
    int32_t a = ld32(VMP_##V(BLKA_##blk + OPNDU, 4)), b = ip[2].a; if (JUMPS_##S(EXPR)) { JUMP_TO(ip[5].a); } NEXT(7); }
#define DEF_F_CMKJ_V(V, blk) ORV_FUSED_CMPS_WITH(DEF_F_CMKJ, V, blk, F) ORV_FUSED_CMPS_WITH(DEF_F_CMKJ, V, blk, T)
    ORV_FUSED_CMPS_WITH(DEF_F_CJ, F) ORV_FUSED_CMPS_WITH(DEF_F_CJ, T)
    ORV_FUSED_CMPS_WITH(DEF_F_CKJ, F) ORV_FUSED_CMPS_WITH(DEF_F_CKJ, T)
    FOR_FORMS(DEF_F_CMKJ_V)
    // <blk> o; INC/DEC/POSTINC/POSTDEC.INT s; POP  (the decoder stores the
    // signed step in the INC slot's opcode word position: ip[2].a is the
    // step, ip[2].w tells INC from DEC)
#define F_INC_STEP(V, blk) \
    uint8_t *p_ = VMP_##V(BLKA_##blk + OPNDU, 4); \
    int32_t s = ip[2].a; if ((ip[2].w & 0xFF) == MN_DEC || (ip[2].w & 0xFF) == MN_POSTDEC) s = neg(s); \
    st32(p_, add(ld32(p_), s));
#define DEF_F_INC(V, blk) \
V##F_INC_##blk: { if (UNLIKELY(sp >= sp_top)) goto H_##blk##_INT; F_INC_STEP(V, blk) NEXT_STORE(5); }
    // the same followed by JUMP t: a stop after the store leaves at the JUMP
#define DEF_F_INCJ(V, blk) \
V##F_INCJ_##blk: { if (UNLIKELY(sp >= sp_top)) goto H_##blk##_INT; F_INC_STEP(V, blk) \
    ip += 5; ipool::note_writes(); if (UNLIKELY(STATUS_STOPS())) goto leave; JUMP_TO(OPND); }
    // <blk> o; PUSH k; LETNP.INT
#define DEF_F_LETK(V, blk) \
V##F_LETK_##blk: { if (UNLIKELY(sp + 1 >= sp_top)) goto H_##blk##_INT; \
    st32(VMP_##V(BLKA_##blk + OPNDU, 4), ip[2].a); NEXT_STORE(5); }
#define DEF_F_STEPS(V, blk) DEF_F_INC(V, blk) DEF_F_INCJ(V, blk) DEF_F_LETK(V, blk)
    FOR_FORMS(DEF_F_STEPS)
    // GET_<b1>.INT o1; GET_<b2>.INT o2  (ip moves to the second GET before
    // its load, so a bad offset is reported where the plain code reports it)
#define DEF_F_G2(V, b1, b2) \
V##F_G2_##b1##_##b2: { if (UNLIKELY(sp + 1 >= sp_top)) goto H_GET_##b1##_INT; \
    int32_t x = ld32(VMP_##V(BLKA_##b1 + OPNDU, 4)); ip += 2; int32_t y = ld32(VMP_##V(BLKA_##b2 + OPNDU, 4)); \
    sp[0] = x; sp[1] = y; sp += 2; NEXT(2); }
    FOR_PAIR_FORMS(DEF_F_G2)
    // <b1> o; GET_<b2>.INT v; ARRAY k  ->  address of element v (ip moves to
    // the GET first, so a bad offset of v is reported where the plain code
    // reports it)
#define DEF_F_ELEM(V, b1, b2) \
V##F_ELEM_##b1##_##b2: { if (UNLIKELY(sp + 1 >= sp_top)) goto H_##b1##_INT; \
    int32_t at = (int32_t)(BLKA_##b1 + OPNDU); ip += 2; int32_t v = ld32(VMP_##V(BLKA_##b2 + OPNDU, 4)); \
    *sp++ = add(at, mul(v, ip[2].a)); NEXT(4); }
    FOR_ELEM_FORMS(DEF_F_ELEM)
    // PUSH k; LETNP.<K>  (the store is made, and reported, at the LETNP)
#define DEF_F_KLET(K) \
F_KLET_##K: { if (UNLIKELY(sp >= sp_top || sp - 1 < stack0)) goto H_PUSH_INT; int32_t k = OPND; ip += 2; \
    ST_##K(VMP(sp[-1], W_##K), k); sp -= 1; NEXT_STORE(1); }
    DEF_F_KLET(S32) DEF_F_KLET(S8)
    // ADD.INT; LETNP.INT  and  SUB.INT; LETNP.INT
#define DEF_F_OP_LETNP(NAME, OP, FALLBACK) \
F_##NAME##_LETNP: { \
    if (UNLIKELY(sp - 3 < stack0)) goto FALLBACK; \
    st32(VMP(sp[-3], 4), OP(sp[-2], sp[-1])); \
    sp -= 3; \
    NEXT_STORE(2); \
} \
F_##NAME##_LETNP_J: { \
    if (UNLIKELY(sp - 3 < stack0)) goto FALLBACK; \
    st32(VMP(sp[-3], 4), OP(sp[-2], sp[-1])); \
    sp -= 3; \
    ip += 2; ipool::note_writes(); if (UNLIKELY(STATUS_STOPS())) goto leave; JUMP_TO(OPND); \
}
    DEF_F_OP_LETNP(ADD, add, H_ADD_INT)
    DEF_F_OP_LETNP(SUB, sub, H_SUB_INT)
    // PRIVATE o; GET_PRIVATE a; GET_PRIVATE b; ADD/SUB; LETNP (; JUMP t):
    // o = a op b. ip follows the loads and the store, so a bad offset is
    // reported where the plain code reports it.
#define F_P3_STORE(V, OP) \
    if (UNLIKELY(sp + 3 > sp_top)) goto H_PRIVATE_INT; \
    uint32_t at_ = pri_a + OPNDU; ip += 2; \
    int32_t a = ld32(VMP_##V(pri_a + OPNDU, 4)); ip += 2; \
    int32_t b = ld32(VMP_##V(pri_a + OPNDU, 4)); ip += 3; \
    st32(VMP_##V(at_, 4), OP(a, b));
#define DEF_F_P3(V, NAME, OP) \
V##F_P3_##NAME: { F_P3_STORE(V, OP) NEXT_STORE(1); } \
V##F_P3_##NAME##_J: { F_P3_STORE(V, OP) ip += 1; ipool::note_writes(); if (UNLIKELY(STATUS_STOPS())) goto leave; \
    JUMP_TO(OPND); }
    DEF_F_P3(, ADD, add) DEF_F_P3(U, ADD, add)
    DEF_F_P3(, SUB, sub) DEF_F_P3(U, SUB, sub)

    // ---- steps, stops and errors -----------------------------------------------------------
full_check:
    level_limit = LEVEL_LIMIT();
    if (must_exit) goto leave;
    if (STATUS_STOPS()) goto leave;
    if (UNLIKELY(debug_next && trace_sentence != -1)) {
        force_debug = 1;
        debug_next = 0;
        goto leave;
    }
    vlim = vm_limit();
    if (UNLIKELY(!exact && (debug_DCB >= 2 || interp_force_exact))) {
        TO_EXACT_SLOTS();
        exact = true;
    }
    DISPATCH();

exact_step: {
    uint32_t pos = (uint32_t)(ip - L->base);
    if (must_exit) goto leave;
    if (STATUS_STOPS()) goto leave;
    if (debug_next && trace_sentence != -1) {
        force_debug = 1;
        debug_next = 0;
        goto leave;
    }
    if (debug_DCB >= 1) interp_trace_instruction(r, sp, pos, ip->w, ip->a);
    goto *L->xc->plain[pos];
}

leave:
    SAVE();
    outcome = RUN_LEAVE;
    goto level_done;

    // A level ends: level 0 returns to instance_go; a called process's slice
    // ends as instance_go would end it, and its caller continues.
level_done:
    if (L == levels) {
        *result = L->result;
        return outcome;
    }
    interp_leave(r, outcome, L->result, L->id);
    child = r;
    cid = L->id;
    L--;
    r = L->r;
    if (UNLIKELY(!instance_is(r, L->id))) {
        outcome = RUN_GONE;
        goto level_done;
    }
    RESUME_LEVEL();
    if (UNLIKELY(exact && L->base == L->xc->fast)) TO_EXACT_SLOTS();   // the mode changed meanwhile
    goto child_done;

H_NOT_IMPL:
    SAVE();
    runtime_error(r, "Mnemonic 0x%02X not implemented", ip->w);
H_OUT_OF_CODE:
    bad_pos = (uint32_t)(ip - L->base);
    goto err_code;
err_code:
    SAVE();
    runtime_error(r, "Invalid code position %u", bad_pos);
err_stack:
    SAVE();
    if (sp >= sp_top)
        runtime_stack_overflow(r, "Critical Stack Problem StackBase=%p StackPTR=%p", (void *)stack0, (void *)sp);
    runtime_error(r, "Critical Stack Problem StackBase=%p StackPTR=%p", (void *)stack0, (void *)sp);
err_mem:
    SAVE();
    runtime_error(r, "Invalid memory access at 0x%08X", bad_addr);
err_div:
    SAVE();
    runtime_error(r, "Division by zero");
err_remote:
    SAVE();
    runtime_error(r, "Process %d not active", bad_id);
}

const InterpLabels *interp_labels() {
    static bool ready = false;
    if (!ready) {
        interp_run(nullptr, nullptr);
        ready = true;
    }
    return &labels;
}
