// Fixed-point arithmetic (unit 1/10000) and the cosine table.
//
// Angles are integers in thousandths of a degree (360000 a full turn). The
// cosine table holds one entry per thousandth of a degree over the first
// quadrant; sine and cosine of any angle are a lookup with the quadrant's
// symmetry. Every result is bit-for-bit reproducible: the table and
// fixed_mul() use the exact single-precision steps documented below.
#pragma once

constexpr int FIXED_ONE = 10000;
constexpr int COS_TABLE_ENTRIES = 90001;   // 0 .. 90000 inclusive

// Fills the cosine table, allocating it on the first call. Entry i is
// trunc(float(cos(i * pi / 180000)) * 10000.0f).
void init_cos_tables(void);

// Cosine and sine of `angle` (thousandths of a degree) as fixed-point
// values. Any int is accepted, INT_MIN included. The table is built on
// first use if init_cos_tables() has not run yet.
int fixed_cos(int angle);
int fixed_sin(int angle);

// Product of two fixed-point values: trunc((float(a) * k) * float(b)) with
// k = 9.99999902e-05f (one step below 0.0001f), each product rounded to
// single precision. fixed_mul(10000, 10000) is 9999. Results outside the
// int range (and NaN) give INT_MIN.
int fixed_mul(int a, int b);

int itofixed(int i);   // i * 10000 (wrapping)
int fixedtoi(int f);   // f / 10000, truncated towards zero

// Float to int truncating towards zero; NaN and values outside the int
// range give INT_MIN. Shared by fixed_mul and the FLOAT2INT instruction.
int float_to_int_trunc(float v);
