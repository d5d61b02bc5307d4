// Typed memory access and arithmetic helpers of the interpreter. Every
// function here is total: no undefined behaviour for any input word
// (wrapping arithmetic, shift counts taken modulo 32, unaligned access).
#pragma once

#include <cstdint>
#include <cstring>

namespace interp {

inline int32_t ld32(const uint8_t *p) { int32_t v; memcpy(&v, p, 4); return v; }
inline int32_t ld16s(const uint8_t *p) { int16_t v; memcpy(&v, p, 2); return v; }
inline int32_t ld16u(const uint8_t *p) { uint16_t v; memcpy(&v, p, 2); return v; }
inline int32_t ld8s(const uint8_t *p) { return (int8_t)*p; }
inline int32_t ld8u(const uint8_t *p) { return *p; }
inline void st32(uint8_t *p, int32_t v) { memcpy(p, &v, 4); }
inline void st16(uint8_t *p, int32_t v) { uint16_t x = (uint16_t)v; memcpy(p, &x, 2); }
inline void st8(uint8_t *p, int32_t v) { *p = (uint8_t)v; }

inline float f32(int32_t bits) { float f; memcpy(&f, &bits, 4); return f; }
inline int32_t bits(float f) { int32_t b; memcpy(&b, &f, 4); return b; }

inline int32_t add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
inline int32_t sub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
inline int32_t mul(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }
inline int32_t neg(int32_t a) { return (int32_t)(0u - (uint32_t)a); }
// Signed division and remainder for a non-zero divisor; INT_MIN / -1 gives
// INT_MIN and remainder 0.
inline int32_t sdiv(int32_t a, int32_t b) { return b == -1 ? neg(a) : a / b; }
inline int32_t smod(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }
inline int32_t udiv(int32_t a, int32_t b) { return (int32_t)((uint32_t)a / (uint32_t)b); }
inline int32_t umod(int32_t a, int32_t b) { return (int32_t)((uint32_t)a % (uint32_t)b); }
inline int32_t shl(int32_t a, int32_t n) { return (int32_t)((uint32_t)a << (n & 31)); }
inline int32_t sar(int32_t a, int32_t n) { return a >> (n & 31); }
inline int32_t shr(int32_t a, int32_t n) { return (int32_t)((uint32_t)a >> (n & 31)); }

// Float comparisons with the unordered rule: a NaN operand makes EQ, LT and
// LTE true and NE, GT and GTE false.
inline bool feq(float a, float b) { return a == b || a != a || b != b; }
inline bool flt(float a, float b) { return !(a >= b); }
inline bool flte(float a, float b) { return !(a > b); }
inline bool fgt(float a, float b) { return a > b; }
inline bool fgte(float a, float b) { return a >= b; }

} // namespace interp
