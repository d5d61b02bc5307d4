// Software pixel loops: one template per pixel operation, instantiated for
// every (destination depth, source depth, operation) and collected in one
// table. The operation is a compile-time parameter, so each loop body is a
// straight function of (source, destination) the compiler can vectorise.
#include "graphics/blit_loops.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#endif

#include "graphics/colour.h"
#include "graphics/palette.h"

namespace {

template <int D> struct PixelType;
template <> struct PixelType<1> { using T = uint8_t; };
template <> struct PixelType<8> { using T = uint8_t; };
template <> struct PixelType<16> { using T = uint16_t; };
template <> struct PixelType<32> { using T = uint32_t; };
template <int D> using Px = typename PixelType<D>::T;

constexpr bool op_keyed(int op) { return op == BLIT_OP_KEY || op == BLIT_OP_ADD || op == BLIT_OP_SUB; }
constexpr bool op_add(int op) { return op == BLIT_OP_ADD || op == BLIT_OP_ADD_ALL; }
constexpr bool op_sub(int op) { return op == BLIT_OP_SUB || op == BLIT_OP_SUB_ALL; }

// Source pixel x of a row (1-bit rows hold 8 pixels a byte, MSB first).
template <int S> inline Px<S> fetch(const uint8_t *row, int32_t x, const BlitState &st) {
    if constexpr (S == 1) {
        int32_t b = x + st.bit0;
        return (uint8_t)((row[b >> 3] >> (7 - (b & 7))) & 1);
    } else {
        return ((const Px<S> *)row)[x];
    }
}

inline uint32_t expand565(uint32_t c) {
    return ((c & 0xf800) << 8) | ((c & 0x07e0) << 5) | ((c & 0x1f) << 3);
}

inline uint32_t add565(uint32_t s, uint32_t d) {
    uint32_t r = (s & 0xf800) + (d & 0xf800), g = (s & 0x07e0) + (d & 0x07e0), b = (s & 0x1f) + (d & 0x1f);
    r = r > 0xf800 ? 0xf800 : r;
    g = g > 0x07e0 ? 0x07e0 : g;
    b = b > 0x1f ? 0x1f : b;
    return r | g | b;
}

inline uint32_t sub565(uint32_t s, uint32_t d) {
    int32_t r = (int32_t)((s & 0xf800) + (d & 0xf800)) - 0x10000;
    int32_t g = (int32_t)((s & 0x07e0) + (d & 0x07e0)) - 0x0800;
    int32_t b = (int32_t)((s & 0x1f) + (d & 0x1f)) - 0x20;
    return (uint32_t)((r < 0 ? 0 : r) | (g < 0 ? 0 : g) | (b < 0 ? 0 : b));
}

inline uint32_t chan(uint32_t c, int shift) { return (c >> shift) & 0xff; }

// 32-bit channel operations; the result's alpha byte is 0.
inline uint32_t add32(uint32_t s, uint32_t d) {
    uint32_t r = chan(s, 16) + chan(d, 16), g = chan(s, 8) + chan(d, 8), b = chan(s, 0) + chan(d, 0);
    r = r > 255 ? 255 : r;
    g = g > 255 ? 255 : g;
    b = b > 255 ? 255 : b;
    return (r << 16) | (g << 8) | b;
}

inline uint32_t sub32(uint32_t s, uint32_t d) {
    int32_t r = (int32_t)(chan(s, 16) + chan(d, 16)) - 256, g = (int32_t)(chan(s, 8) + chan(d, 8)) - 256,
            b = (int32_t)(chan(s, 0) + chan(d, 0)) - 256;
    return ((uint32_t)(r < 0 ? 0 : r) << 16) | ((uint32_t)(g < 0 ? 0 : g) << 8) | (uint32_t)(b < 0 ? 0 : b);
}

template <int OP> inline uint32_t op32(uint32_t s, uint32_t d) {
    if constexpr (op_add(OP)) return add32(s, d);
    else if constexpr (op_sub(OP)) return sub32(s, d);
    else return s;
}

template <int OP> inline uint32_t op16(uint32_t s, uint32_t d) {
    if constexpr (op_add(OP)) return add565(s, d);
    else if constexpr (op_sub(OP)) return sub565(s, d);
    else return s;
}

uint16_t op8_fill(uint16_t *memo, bool additive, uint32_t s, uint32_t d);

template <int OP> inline uint8_t op8(uint8_t s, uint8_t d, const BlitState &st) {
    if constexpr (op_add(OP) || op_sub(OP)) {
        uint16_t v = st.op8[(uint32_t)s << 8 | d];
        return (uint8_t)(v != 0xffff ? v : op8_fill(st.op8, op_add(OP), s, d));
    } else {
        return s;
    }
}

// Alpha composition of a 32-bit source over a 32-bit destination: channels
// weighted by the source alpha (two channels at a time, exact per channel),
// alpha the larger of both; 0 keeps d, opaque black is stored as computed.
template <int OP> inline uint32_t over32(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24, b = 255 - a;
    uint32_t c = op32<OP>(s, d);
    uint32_t rb = (((c & 0xff00ff) * a + (d & 0xff00ff) * b) >> 8) & 0xff00ff;
    uint32_t g = (((c & 0x00ff00) * a + (d & 0x00ff00) * b) >> 8) & 0x00ff00;
    uint32_t ca = c >> 24, da = d >> 24;
    uint32_t mixed = rb | g | ((ca > da ? ca : da) << 24);
    uint32_t black = op_add(OP) || op_sub(OP) ? (c | 0xff000000u) : s;
    uint32_t r = s == 0xff000000u ? black : mixed;
    return s == 0 ? d : r;
}

// The same composition eight pixels at a time in 16-bit lanes (GCC/Clang
// vector extensions, lowered to SSE2, AVX2 or NEON): c * a + d * (255 - a)
// is computed as d * 255 + (c - d) * a, whose exact value fits 16 bits, so
// the wrapping lane arithmetic gives the same result as over32<BLIT_OP_KEY>.
#if defined(__GNUC__)
#define BLIT_VECTORS 1
typedef uint32_t v8u32 __attribute__((vector_size(32)));
typedef uint8_t v32u8 __attribute__((vector_size(32)));
typedef uint16_t v16u16 __attribute__((vector_size(32)));
#if defined(__x86_64__) && !defined(__clang__)
#define BLIT_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define BLIT_CLONES
#endif
#define BLIT_INLINE inline __attribute__((always_inline))

// Mixes one byte of every 16-bit lane (blue and red in the low lanes,
// green and alpha in the high ones, each already shifted down) by the
// source alpha of its pixel, broadcast over the pixel's two lanes.
// (Vectors travel by reference: these helpers are always inlined, and no
// vector passes a function boundary whose ABI would depend on AVX.)
BLIT_INLINE void mix_lanes(const v16u16 &s, const v16u16 &d, const v16u16 &a, v16u16 &out) {
    out = (v16u16)(((d << 8) - d + (s - d) * a) >> 8);
}

// Opaque black needs no case of its own here: with a = 255 and c = 0 the
// channels come out 0 and the alpha 255.
BLIT_INLINE void over32_x8(const v8u32 &s, v8u32 &d) {
    v16u16 sw = (v16u16)s, dw = (v16u16)d;
    v16u16 s_br = sw & 0xff, s_ga = sw >> 8, d_br = dw & 0xff, d_ga = dw >> 8;
    v16u16 a = __builtin_shufflevector(s_ga, s_ga, 1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15);
    v16u16 br, ga;
    mix_lanes(s_br, d_br, a, br);
    mix_lanes(s_ga, d_ga, a, ga);
    v16u16 mixed = br | (v16u16)(ga << 8);
    v32u8 sb = (v32u8)s, db = (v32u8)d;
    v32u8 top = sb > db ? sb : db;
    const uint32_t am = 0xff000000u;
    const v8u32 alpha = {am, am, am, am, am, am, am, am};
    v8u32 r = ((v8u32)mixed & ~alpha) | ((v8u32)top & alpha);
    d = s == 0u ? d : r;
}

template <int STEP> BLIT_INLINE void over32_rows_body(const BlitRows &walk) {
    const BlitRows w = walk;
    const int32_t count = w.count;
    for (int32_t y = 0; y < w.rows; y++) {
        uint32_t *__restrict dst = (uint32_t *)(w.dst + y * w.dpitch);
        const uint32_t *__restrict src = (const uint32_t *)(w.src + y * w.spitch) + w.sx;
        int32_t i = 0;
        for (; i + 8 <= count; i += 8) {
            v8u32 s, d;
            if constexpr (STEP > 0) {
                memcpy(&s, src + i, sizeof s);
            } else {
                memcpy(&s, src - i - 7, sizeof s);
                s = __builtin_shufflevector(s, s, 7, 6, 5, 4, 3, 2, 1, 0);
            }
            memcpy(&d, dst + i, sizeof d);
            over32_x8(s, d);
            memcpy(dst + i, &d, sizeof d);
        }
        for (; i < count; i++) dst[i] = over32<BLIT_OP_KEY>(src[i * STEP], dst[i]);
    }
}

BLIT_CLONES void over32_rows_forward(const BlitRows &w) { over32_rows_body<1>(w); }
BLIT_CLONES void over32_rows_backward(const BlitRows &w) { over32_rows_body<-1>(w); }

// A sampled span eight pixels at a time: the eight source pixels are
// fetched one by one (from one source row when the span does not step
// down the source, as scaled unturned draws never do), then composed
// together.
template <bool ONE_ROW> BLIT_INLINE void over32_span_body(const BlitSpan &walk) {
    const BlitSpan w = walk;
    uint32_t *__restrict dst = (uint32_t *)w.dst;
    const uint8_t *row = w.src + (intptr_t)(w.v >> 16) * w.spitch;
    int32_t u = w.u, v = w.v, i = 0;
    auto at = [&](int32_t uu, int32_t vv) {
        const uint8_t *r = ONE_ROW ? row : w.src + (intptr_t)(vv >> 16) * w.spitch;
        return ((const uint32_t *)r)[uu >> 16];
    };
    for (; i + 8 <= w.count; i += 8) {
        uint32_t fetched[8];
        for (int k = 0; k < 8; k++, u += w.du, v += w.dv) fetched[k] = at(u, v);
        v8u32 s, d;
        memcpy(&s, fetched, sizeof s);
        memcpy(&d, dst + i, sizeof d);
        over32_x8(s, d);
        memcpy(dst + i, &d, sizeof d);
    }
    for (; i < w.count; i++, u += w.du, v += w.dv) dst[i] = over32<BLIT_OP_KEY>(at(u, v), dst[i]);
}

BLIT_CLONES void over32_span_fetched(const BlitSpan &w) {
    if (w.dv == 0) over32_span_body<true>(w);
    else over32_span_body<false>(w);
}

#if defined(__x86_64__) && !defined(__clang__)
#define BLIT_AVX2 1
// The same span with the eight fetches done by one AVX2 gather: source
// pixel offsets (row * pitch in pixels + column) fit 32 bits, as sources
// are below 32768 pixels a side.
__attribute__((target("avx2"))) void over32_span_gather(const BlitSpan &walk) {
    const BlitSpan w = walk;
    uint32_t *__restrict dst = (uint32_t *)w.dst;
    const int *base = (const int *)w.src;
    const int pitch = (int)(w.spitch / 4);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i u = _mm256_add_epi32(_mm256_set1_epi32(w.u), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(w.du)));
    __m256i v = _mm256_add_epi32(_mm256_set1_epi32(w.v), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(w.dv)));
    // Steps wrap as the lanes do: only coordinates inside the source are used.
    const __m256i step_u = _mm256_set1_epi32((int32_t)((uint32_t)w.du * 8u));
    const __m256i step_v = _mm256_set1_epi32((int32_t)((uint32_t)w.dv * 8u));
    const __m256i pitch8 = _mm256_set1_epi32(pitch);
    int32_t i = 0;
    for (; i + 8 <= w.count; i += 8) {
        __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(v, 16), pitch8), _mm256_srai_epi32(u, 16));
        __m256i px = _mm256_i32gather_epi32(base, at, 4);
        v8u32 s, d;
        memcpy(&s, &px, sizeof s);
        memcpy(&d, dst + i, sizeof d);
        over32_x8(s, d);
        memcpy(dst + i, &d, sizeof d);
        u = _mm256_add_epi32(u, step_u);
        v = _mm256_add_epi32(v, step_v);
    }
    int32_t uu = w.u + i * w.du, vv = w.v + i * w.dv;
    for (; i < w.count; i++, uu += w.du, vv += w.dv)
        dst[i] = over32<BLIT_OP_KEY>((uint32_t)base[(intptr_t)(vv >> 16) * pitch + (uu >> 16)], dst[i]);
}

// A span on one source row that steps at most one source pixel a
// destination pixel (a draw at 100 % or larger, unturned): the eight
// samples of eight destination pixels lie among eight consecutive source
// pixels, so one load and one permutation take them.
__attribute__((target("avx2"))) void over32_span_widened(const BlitSpan &walk) {
    const BlitSpan w = walk;
    uint32_t *__restrict dst = (uint32_t *)w.dst;
    const uint32_t *row = (const uint32_t *)(w.src + (intptr_t)(w.v >> 16) * w.spitch);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i offsets = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(w.du));
    int32_t u = w.u, i = 0;
    for (; w.swidth >= 8 && i + 8 <= w.count; i += 8, u = (int32_t)((uint32_t)u + 8u * (uint32_t)w.du)) {
        // The eight source pixels loaded end at the row's end at the latest.
        const int32_t first = std::min(u >> 16, w.swidth - 8);
        __m256i at = _mm256_sub_epi32(_mm256_srai_epi32(_mm256_add_epi32(_mm256_set1_epi32(u), offsets), 16),
                                      _mm256_set1_epi32(first));
        __m256i px = _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i *)(row + first)), at);
        v8u32 s, d;
        memcpy(&s, &px, sizeof s);
        memcpy(&d, dst + i, sizeof d);
        over32_x8(s, d);
        memcpy(dst + i, &d, sizeof d);
    }
    for (; i < w.count; i++, u += w.du) dst[i] = over32<BLIT_OP_KEY>(row[u >> 16], dst[i]);
}

const bool has_avx2 = __builtin_cpu_supports("avx2");
#endif

void over32_span(const BlitSpan &w) {
#ifdef BLIT_AVX2
    if (has_avx2 && w.dv == 0 && w.du >= 0 && w.du <= 65536) return over32_span_widened(w);
    if (has_avx2 && w.spitch % 4 == 0) return over32_span_gather(w);
#endif
    over32_span_fetched(w);
}
#endif

// The new destination pixel for source s.
template <int DD, int SD, int OP> inline Px<DD> pixel(Px<DD> d, Px<SD> s, const BlitState &st) {
    constexpr bool keyed = op_keyed(OP);
    if constexpr (SD == 1) {
        if constexpr (DD == 32) return s ? (Px<DD>)(st.colour | (d & 0xff000000u)) : d;
        else return s ? (Px<DD>)st.colour : d;
    } else if constexpr (DD == 8) {
        Px<DD> r = op8<OP>(s, d, st);
        return keyed && s == 0 ? d : r;
    } else if constexpr (DD == 16) {
        uint32_t c = SD == 8 ? st.rgb565[s] : (uint32_t)s;
        Px<DD> r = (Px<DD>)op16<OP>(c, d);
        return keyed && s == 0 ? d : r;
    } else if constexpr (SD == 32) {
        if constexpr (OP == BLIT_OP_ALL) return s;
        else return over32<OP>(s, d);
    } else {
        // A plain 8-bit copy keeps the colour-equivalence value's own alpha
        // (opaque) ORed with the destination's; blends and 16-bit sources,
        // whose colour carries no alpha, keep the destination's alpha.
        uint32_t c = SD == 8 ? st.colorequiv[s] : expand565(s);
        uint32_t da = d & 0xff000000u;
        uint32_t r = SD == 8 && !op_add(OP) && !op_sub(OP) ? (c | da) : ((op32<OP>(c, d) & 0x00ffffffu) | da);
        return keyed && s == 0 ? d : r;
    }
}

// The walk and the state are copied into locals first so that no store to
// the destination can be assumed to change them (the loops stay countable).
template <int DD, int SD, int OP, int STEP> void row_loop(const BlitRows &walk, const BlitState &state) {
#ifdef BLIT_VECTORS
    if constexpr (DD == 32 && SD == 32 && OP == BLIT_OP_KEY) {
        if constexpr (STEP > 0) return over32_rows_forward(walk);
        else return over32_rows_backward(walk);
    }
#endif
    const BlitRows w = walk;
    const BlitState st = state;
    const int32_t count = w.count, sx = w.sx;
    for (int32_t y = 0; y < w.rows; y++) {
        Px<DD> *__restrict dst = (Px<DD> *)(w.dst + y * w.dpitch);
        const uint8_t *row = w.src + y * w.spitch;
        if constexpr (SD == 1) {
            for (int32_t i = 0; i < count; i++) dst[i] = pixel<DD, SD, OP>(dst[i], fetch<1>(row, sx + i * STEP, st), st);
        } else {
            const Px<SD> *__restrict src = (const Px<SD> *)row + sx;
            for (int32_t i = 0; i < count; i++) dst[i] = pixel<DD, SD, OP>(dst[i], src[i * STEP], st);
        }
    }
}

template <int DD, int SD, int OP> void span_loop(const BlitSpan &walk, const BlitState &state) {
#ifdef BLIT_VECTORS
    if constexpr (DD == 32 && SD == 32 && OP == BLIT_OP_KEY) return over32_span(walk);
#endif
    const BlitSpan w = walk;
    const BlitState st = state;
    Px<DD> *__restrict dst = (Px<DD> *)w.dst;
    int32_t u = w.u, v = w.v;
    for (int32_t i = 0; i < w.count; i++, u += w.du, v += w.dv) {
        const uint8_t *row = w.src + (intptr_t)(v >> 16) * w.spitch;
        dst[i] = pixel<DD, SD, OP>(dst[i], fetch<SD>(row, u >> 16, st), st);
    }
}

template <int DD, int SD, int OP> constexpr BlitLoops loops() {
    return {row_loop<DD, SD, OP, 1>, row_loop<DD, SD, OP, -1>, span_loop<DD, SD, OP>};
}

// 1-bit sources draw the same whatever the operation.
template <int DD, int SD> struct OpRow {
    static constexpr int op(int o) { return SD == 1 ? BLIT_OP_KEY : o; }
    static constexpr BlitLoops row[BLIT_OP_COUNT] = {
        loops<DD, SD, op(0)>(), loops<DD, SD, op(1)>(), loops<DD, SD, op(2)>(),
        loops<DD, SD, op(3)>(), loops<DD, SD, op(4)>(), loops<DD, SD, op(5)>(),
    };
};

constexpr const BlitLoops *loop_table[3][4] = {
    {OpRow<8, 1>::row, OpRow<8, 8>::row, nullptr, nullptr},
    {OpRow<16, 1>::row, OpRow<16, 8>::row, OpRow<16, 16>::row, nullptr},
    {OpRow<32, 1>::row, OpRow<32, 8>::row, OpRow<32, 16>::row, OpRow<32, 32>::row},
};

int depth_index(int depth) {
    switch (depth) {
    case 1: return 0;
    case 8: return 1;
    case 16: return 2;
    case 32: return 3;
    default: return -1;
    }
}

// 8-bit blend memo: nearest system-palette index of the channel sum or
// difference, filled on first use of each pair.
uint16_t memo_add[65536], memo_sub[65536];
uint8_t memo_rgb[768];
bool memo_valid = false;

uint16_t op8_fill(uint16_t *memo, bool additive, uint32_t s, uint32_t d) {
    const uint8_t *rgb = gr_system_rgb();
    int c[3];
    for (int k = 0; k < 3; k++) {
        int v = rgb[s * 3 + k] + rgb[d * 3 + k];
        c[k] = additive ? (v > 255 ? 255 : v) : (v - 256 < 0 ? 0 : v - 256);
    }
    uint16_t r = (uint16_t)gr_find_nearest_color(c[0], c[1], c[2]);
    memo[s << 8 | d] = r;
    return r;
}

}  // namespace

const BlitLoops *blit_choose_loops(int dest_depth, int src_depth, BlitOp op) {
    int di = depth_index(dest_depth), si = depth_index(src_depth);
    if (di < 1 || si < 0 || op < 0 || op >= BLIT_OP_COUNT) return nullptr;
    const BlitLoops *row = loop_table[di - 1][si];
    return row ? &row[op] : nullptr;
}

uint16_t *blit_op8_memo(bool additive) {
    const uint8_t *rgb = gr_system_rgb();
    if (!memo_valid || memcmp(rgb, memo_rgb, sizeof memo_rgb) != 0) {
        memcpy(memo_rgb, rgb, sizeof memo_rgb);
        memset(memo_add, 0xff, sizeof memo_add);
        memset(memo_sub, 0xff, sizeof memo_sub);
        memo_valid = true;
    }
    return additive ? memo_add : memo_sub;
}
