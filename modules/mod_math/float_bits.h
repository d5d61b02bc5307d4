// Float parameters and results of native functions travel as the bit pattern
// of a 32-bit float inside an int word; these helpers convert without
// aliasing tricks, and convert doubles to int without undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

inline float float_from_bits(int word) {
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

inline int float_to_bits(float f) {
    int word;
    std::memcpy(&word, &f, sizeof word);
    return word;
}

// Truncates towards zero; NaN gives 0 and values outside the int range
// saturate at INT32_MIN / INT32_MAX.
inline int double_to_int_sat(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return (int)v;
}
