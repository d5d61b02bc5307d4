// Decoding process code into slots, and recognising fused sequences.
//
// Decoding is done once per process type, on the first slice of its first
// instance. Every code word gets a slot decoded as if an instruction started
// there (see interp_internal.h), so the fusion pass below may replace the
// handler at a position without changing what a jump to any other position
// does. A fused handler only ever replaces a run of plain instructions that
// cannot stop the slice part-way: no calls, no SENTENCE, no DEBUG, nothing
// that touches debugger state.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/dcb.h"
#include "core/instance_pool.h"
#include "core/interp_internal.h"
#include "core/runtime_error.h"

static std::vector<XCode *> cache_by_type;
unsigned interp_xcode_generation = 1;   // changes whenever decoded code is freed

static void free_xcode(XCode *xc) {
    if (!xc) return;
    free(xc->fast);
    free(xc->exact);
    free(xc->plain);
    free(xc);
}

void interp_reset_cache() {
    for (XCode *xc : cache_by_type) free_xcode(xc);
    cache_by_type.clear();
    interp_xcode_generation++;
}

// ---- pattern helpers -------------------------------------------------------------

namespace {

struct Code {
    const uint32_t *w;
    uint32_t n;
    const uint32_t *area_bytes;   // by FusedBlock
    // The opcode word at p, or a value no pattern matches past the end.
    uint32_t at(uint32_t p) const { return p < n ? w[p] : 0xFFFFFFFFu; }
    // True when the instruction at p lies wholly inside the code.
    bool whole(uint32_t p) const { return p < n && (!opcode_has_operand(w[p]) || p + 1 < n); }
    // True when `width` bytes at the offset that is the operand of the
    // instruction at p lie inside area `block` (the operand word exists).
    bool inside(int block, uint32_t p, uint32_t width) const {
        return p + 1 < n && (uint64_t)w[p + 1] + width <= area_bytes[block];
    }
};

// Bytes a load or store of this modifier moves.
uint32_t access_width(uint32_t w) {
    switch (opcode_modifier(w)) {
    case MOD_SHORT: case MOD_WORD: return 2;
    case MOD_CHAR: case MOD_BYTE: return 1;
    }
    return 4;
}

int get_block(uint32_t w) {
    switch (w) {
    case MN_GET_PRIVATE: return FBL_PRIVATE;
    case MN_GET_LOCAL: return FBL_LOCAL;
    case MN_GET_PUBLIC: return FBL_PUBLIC;
    case MN_GET_GLOBAL: return FBL_GLOBAL;
    }
    return -1;
}

// Address instructions ignore their modifier.
int addr_block(uint32_t w) {
    if (w > OPCODE_MAX) return -1;
    switch (opcode_base(w)) {
    case MN_PRIVATE: return FBL_PRIVATE;
    case MN_LOCAL: return FBL_LOCAL;
    case MN_PUBLIC: return FBL_PUBLIC;
    case MN_GLOBAL: return FBL_GLOBAL;
    }
    return -1;
}

int binop(uint32_t w) {
    switch (w) {
#define ORV_CASE(op, ...) case MN_##op: return FB_##op;
        ORV_FUSED_BINOPS(ORV_CASE)
#undef ORV_CASE
    }
    return -1;
}

int cmpop(uint32_t w) {
    switch (w) {
#define ORV_CASE(op, ...) case MN_##op: return FC_##op;
        ORV_FUSED_CMPS(ORV_CASE)
#undef ORV_CASE
    }
    return -1;
}

// 0 for JFALSE, 1 for JTRUE, -1 for anything else.
int branch(uint32_t w) { return w == MN_JFALSE ? 0 : w == MN_JTRUE ? 1 : -1; }

bool is_step(uint32_t w) { return w == MN_INC || w == MN_DEC || w == MN_POSTINC || w == MN_POSTDEC; }

// The handler of label table T ([V] first) at the indexes that follow:
// the unchecked form ([1]) when `in` (every access of the sequence at an
// offset its operands give lies inside its area) and the loop has one.
#define FORM(T, in, ...) ((in) && L->T[1] __VA_ARGS__ ? L->T[1] __VA_ARGS__ : L->T[0] __VA_ARGS__)

// The fused handler for the sequence starting at p, or null.
const void *match(const Code &c, uint32_t p, const InterpLabels *L) {
    uint32_t w0 = c.at(p);
    // GET o; PUSH k; cmp; JFALSE/JTRUE t
    if (int b = get_block(w0), j = branch(c.at(p + 5)); b >= 0 && j >= 0 && c.whole(p + 5) && c.at(p + 2) == MN_PUSH)
        if (int k = cmpop(c.at(p + 4)); k >= 0) return FORM(cmp_mk_jf, c.inside(b, p, 4), [j][b][k]);
    // PRIVATE o; GET_PRIVATE a; GET_PRIVATE b; ADD/SUB; LETNP (; JUMP t)
    if (w0 == MN_PRIVATE && c.at(p + 2) == MN_GET_PRIVATE && c.at(p + 4) == MN_GET_PRIVATE &&
        (c.at(p + 6) == MN_ADD || c.at(p + 6) == MN_SUB) && c.at(p + 7) == MN_LETNP && c.whole(p + 7)) {
        bool in = c.inside(FBL_PRIVATE, p, 4) && c.inside(FBL_PRIVATE, p + 2, 4) && c.inside(FBL_PRIVATE, p + 4, 4);
        return FORM(private_op3, in, [c.at(p + 6) == MN_SUB][c.at(p + 8) == MN_JUMP && c.whole(p + 8)]);
    }
    if (int b = addr_block(w0); b >= 0 && c.whole(p + 4)) {
        // <blk> o; GET_<blk2> v; ARRAY k
        if (int b2 = get_block(c.at(p + 2)); b2 >= 0 && c.at(p + 4) == MN_ARRAY)
            return FORM(elem, c.inside(b2, p + 2, 4), [b][b2]);
        // <blk> o; INC s; POP (; JUMP t)
        bool in = c.inside(b, p, 4);
        if (is_step(c.at(p + 2)) && c.at(p + 4) == MN_POP)
            return c.at(p + 5) == MN_JUMP && c.whole(p + 5) ? FORM(inc_j, in, [b]) : FORM(inc_m, in, [b]);
        // <blk> o; PUSH k; LETNP
        if (c.at(p + 2) == MN_PUSH && c.at(p + 4) == MN_LETNP) return FORM(let_mk, in, [b]);
    }
    if (int j = branch(c.at(p + 3)); w0 == MN_PUSH && j >= 0 && c.whole(p + 3))
        if (int k = cmpop(c.at(p + 2)); k >= 0) return L->cmp_k_jf[j][k];
    if (int b = get_block(w0); b >= 0 && c.whole(p + 2)) {
        bool in = c.inside(b, p, 4);
        if (int k = binop(c.at(p + 2)); k >= 0) return FORM(binop_m, in, [b][k]);
        // GET o; PUSH k; op
        if (int k = binop(c.at(p + 4)); k >= 0 && c.at(p + 2) == MN_PUSH && c.whole(p + 2))
            return FORM(binop_mk, in, [b][k]);
        if (int b2 = get_block(c.at(p + 2)); b2 >= 0 && c.whole(p + 2)) {
            in = in && c.inside(b2, p + 2, 4);
            // GET o1; GET o2; op (the loop has it for some blocks)
            if (int k = binop(c.at(p + 4)); k >= 0 && k < FB_ARITH_COUNT)
                if (const void *f = FORM(get2_op, in, [b][b2][k])) return f;
            return FORM(get2, in, [b][b2]);
        }
    }
    if (w0 == MN_PUSH && c.whole(p + 2)) {
        if (int k = binop(c.at(p + 2)); k >= 0) return L->binop_k[k];
        // PUSH k; LETNP.INT / LETNP.BYTE
        if (c.at(p + 2) == MN_LETNP) return L->let_k[0];
        if (c.at(p + 2) == (MN_LETNP | MOD_BYTE)) return L->let_k[1];
    }
    if (int k = cmpop(w0), j = branch(c.at(p + 1)); k >= 0 && j >= 0 && c.whole(p + 1)) return L->cmp_jf[j][k];
    // ADD/SUB; LETNP (; JUMP t)
    bool then_jump = c.at(p + 2) == MN_JUMP && c.whole(p + 2);
    if (w0 == MN_ADD && c.at(p + 1) == MN_LETNP) return then_jump ? L->add_letnp_j : L->add_letnp;
    if (w0 == MN_SUB && c.at(p + 1) == MN_LETNP) return then_jump ? L->sub_letnp_j : L->sub_letnp;
    return nullptr;
}
#undef FORM

// A GET of any width whose access lies inside its area: the unchecked load
// (where the loop has one).
const void *proven_get(const Code &c, uint32_t p, const InterpLabels *L) {
    uint32_t w = c.at(p);
    if (w > OPCODE_MAX) return nullptr;
    int b = get_block(opcode_base(w));
    if (b < 0 || !c.inside(b, p, access_width(w))) return nullptr;
    return L->get_in[b][opcode_modifier(w) >> 8];
}

// CALL k or PROCESS k of a process type the image has: the handler that
// skips the type check, and for a CALL of a few parameters that all fit
// its private data, the one for their number. The image's table of types only changes
// with the image, which drops all decoded code.
const void *known_call(const Code &c, uint32_t p, const InterpLabels *L) {
    uint32_t w = c.at(p);
    if ((w != MN_CALL && w != MN_PROCESS) || !c.whole(p) || !procs) return nullptr;
    if (c.w[p + 1] >= (uint32_t)procdef_count) return nullptr;
    const ProcDef &pd = procs[c.w[p + 1]];
    int params = pd.params > 0 ? pd.params : 0;
    if (w == MN_CALL && params <= CALL_K_PARAMS && (uint64_t)params * 4 <= (uint64_t)pd.private_size)
        return L->call_k_params[params];
    return L->call_k[w == MN_PROCESS];
}

template <class T> T *alloc_array(size_t count) {
    T *p = (T *)calloc(count, sizeof(T));
    if (!p) runtime_out_of_memory("decoded process code");
    return p;
}

uint32_t code_words(const ProcDef *proc) {
    return proc->code && proc->code_size > 0 ? (uint32_t)proc->code_size / 4 : 0;
}

// The bytes of each area an instance with blocks of `layout` has.
void area_bytes(const BlockLayout &layout, uint32_t *bytes) {
    bytes[FBL_PRIVATE] = layout.privates_bytes;
    bytes[FBL_LOCAL] = layout.locals_bytes;
    bytes[FBL_PUBLIC] = layout.publics_bytes;
    bytes[FBL_GLOBAL] = globaldata ? dcb.data.global_size + 4 : 0;
}

XCode *build(const ProcDef *proc, const BlockLayout &layout) {
    const InterpLabels *L = interp_labels();
    XCode *xc = alloc_array<XCode>(1);
    xc->proc = proc;
    xc->code = proc->code;
    xc->n = code_words(proc);
    area_bytes(layout, xc->area_bytes);
    uint32_t n = xc->n;
    xc->fast = alloc_array<Slot>(n + 2);
    xc->plain = alloc_array<const void *>(n + 2);
    for (uint32_t p = 0; p < n; p++) {
        uint32_t w = xc->code[p];
        const void *op = w <= OPCODE_MAX ? L->table[w] : L->not_implemented;
        if (op != L->not_implemented && opcode_has_operand(w) && p + 1 >= n) op = L->out_of_code;
        xc->plain[p] = op;
        xc->fast[p] = {op, p + 1 < n ? (int32_t)xc->code[p + 1] : 0, w};
    }
    for (uint32_t p = n; p < n + 2; p++) {
        xc->plain[p] = L->out_of_code;
        xc->fast[p] = {L->out_of_code, 0, 0};
    }
    Code c{xc->code, n, xc->area_bytes};
    for (uint32_t p = 0; p < n; p++) {
        const void *f = match(c, p, L);
        if (!f) f = proven_get(c, p, L);
        if (!f) f = known_call(c, p, L);
        if (f) xc->fast[p].op = f;
    }
    return xc;
}

} // namespace

// True when `xc` is the decoding of `proc` for blocks of `layout`.
static bool decodes(const XCode *xc, const ProcDef *proc, const BlockLayout &layout) {
    uint32_t bytes[FBL_COUNT];
    area_bytes(layout, bytes);
    return xc && xc->proc == proc && xc->code == proc->code && xc->n == code_words(proc) &&
           memcmp(bytes, xc->area_bytes, sizeof bytes) == 0;
}

XCode *interp_xcode(const ProcDef *proc, const BlockLayout &layout) {
    int t = proc->type;
    if (t >= 0 && t < 65536) {
        if ((size_t)t < cache_by_type.size()) {
            XCode *xc = cache_by_type[t];
            if (decodes(xc, proc, layout)) return xc;
            free_xcode(xc);
            cache_by_type[t] = nullptr;
            interp_xcode_generation++;
        } else {
            cache_by_type.resize(t + 1, nullptr);
        }
        return cache_by_type[t] = build(proc, layout);
    }
    // A type number outside the table: decode it for every slice (never seen
    // with a loaded image).
    static XCode *odd = nullptr;
    if (decodes(odd, proc, layout)) return odd;
    free_xcode(odd);
    interp_xcode_generation++;
    return odd = build(proc, layout);
}

Slot *interp_xcode_exact(XCode *xc) {
    if (xc->exact) return xc->exact;
    const InterpLabels *L = interp_labels();
    Slot *s = alloc_array<Slot>(xc->n + 2);
    for (uint32_t p = 0; p < xc->n + 2; p++) s[p] = {L->exact_step, xc->fast[p].a, xc->fast[p].w};
    return xc->exact = s;
}
