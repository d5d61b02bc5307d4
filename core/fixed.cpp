// Fixed-point arithmetic and the cosine table (see fixed.h).
#include "core/fixed.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

static int *cos_table;

void init_cos_tables(void) {
    if (!cos_table) cos_table = new int[COS_TABLE_ENTRIES];
    for (int i = 0; i < COS_TABLE_ENTRIES; i++) {
        // Double-precision cosine, rounded to single, scaled in single.
        float c = (float)std::cos((double)i * 1.7453292519943296e-05);
        volatile float scaled = c * 10000.0f;   // keep the single-precision step
        cos_table[i] = (int)scaled;
    }
}

// Filled once, by the first lookup of any thread.
static inline const int *table() {
    static const int *filled = (cos_table ? cos_table : (init_cos_tables(), cos_table));
    return filled;
}

// |angle| reduced into 0..360000 as the lookups expect: values of 360001 or
// more are taken modulo 360000 (so 360000 itself stays 360000).
static inline int64_t reduce(int64_t a) {
    if (a >= 360001) a %= 360000;
    return a;
}

int fixed_cos(int angle) {
    const int *t = table();
    int64_t a = reduce(angle < 0 ? -(int64_t)angle : (int64_t)angle);
    if (a <= 90000) return t[a];
    if (a <= 180000) return -t[180000 - a];
    if (a <= 270000) return -t[a - 180000];
    return t[360000 - a];
}

static int sin_positive(int64_t a) {
    const int *t = table();
    a = reduce(a);
    if (a <= 90000) return t[90000 - a];
    if (a <= 180000) return t[a - 90000];
    if (a <= 270000) return -t[270000 - a];
    return -t[a - 270000];
}

int fixed_sin(int angle) {
    if (angle < 0) return -sin_positive(-(int64_t)angle);
    return sin_positive(angle);
}

int float_to_int_trunc(float v) {
    // The valid range is [-2^31, 2^31); everything else (NaN included) is INT_MIN.
    if (!(v >= -2147483648.0f && v < 2147483648.0f)) return INT_MIN;
    return (int)v;
}

int fixed_mul(int a, int b) {
    static const uint32_t k_bits = 0x38D1B716u;   // 9.99999902e-05f
    float k;
    memcpy(&k, &k_bits, sizeof k);
    volatile float p = (float)a * k;
    volatile float r = p * (float)b;
    return float_to_int_trunc(r);
}

int itofixed(int i) { return (int)((uint32_t)i * (uint32_t)FIXED_ONE); }

int fixedtoi(int f) { return f / FIXED_ONE; }
