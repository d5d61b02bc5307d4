// Fixed-point functions and the cosine table.
#include <gtest/gtest.h>

#include <climits>

#include "core/fixed.h"

// Pins down integer arithmetic in which 10000 stands for 1 and angles are in thousandths of a
// degree. The table is built before the first lookup, and the expected values include the
// functions' rounding and overflow results, not just the ideal ones.
TEST(Fixed, CosineTableEntries) {
    init_cos_tables();
    struct Case { int angle, cos; } cases[] = {
        {0, 10000}, {45000, 7071}, {60000, 5000}, {90000, 0},
        {-180000, -10000}, {360000, 10000}, {180000, -10000}, {270000, 0},
    };
    for (auto c : cases) EXPECT_EQ(fixed_cos(c.angle), c.cos) << c.angle;
}

TEST(Fixed, SineAndCosineSymmetries) {
    EXPECT_EQ(fixed_sin(90000), 10000);
    EXPECT_EQ(fixed_sin(-90000), -10000);
    EXPECT_EQ(fixed_sin(0), 0);
    EXPECT_EQ(fixed_sin(30000), 5000);
    // 450000 is one full turn of 360000 plus 90000.
    EXPECT_EQ(fixed_cos(450000), fixed_cos(90000));
    // Reduction, quadrants and sign for a spread of angles.
    for (int a = -720000; a <= 720000; a += 12345) {
        // Cosine is even, sine is odd, and a quarter turn links them. The step of 12345 reaches
        // angles between the round ones.
        EXPECT_EQ(fixed_cos(a), fixed_cos(-a)) << a;
        EXPECT_EQ(fixed_sin(a), -fixed_sin(-a)) << a;
        EXPECT_EQ(fixed_cos(a), fixed_sin(a + 90000)) << a;
    }
    // The extremes of int are accepted: |INT_MIN| reduces to 83648.
    EXPECT_EQ(fixed_cos(INT_MIN), fixed_cos(83648));
    EXPECT_EQ(fixed_sin(INT_MIN), -fixed_sin(83648));
}

TEST(Fixed, MultiplicationIsOneUnitShortOnWholeResults) {
    EXPECT_EQ(fixed_mul(10000, 10000), 9999);
    EXPECT_EQ(fixed_mul(10000, 20000), 19999);
    EXPECT_EQ(fixed_mul(5000, 100000), 49999);
    // The missing unit shows after conversion: 99999 truncates to 9, not 10.
    EXPECT_EQ(fixedtoi(fixed_mul(fixed_cos(0), itofixed(10))), 9);
    EXPECT_EQ(fixed_mul(-10000, 10000), -9999);
    EXPECT_EQ(fixed_mul(0, 123456), 0);
    EXPECT_EQ(fixed_mul(INT_MAX, INT_MAX), INT_MIN);   // out of range
}

TEST(Fixed, Conversions) {
    EXPECT_EQ(itofixed(10), 100000);
    EXPECT_EQ(itofixed(-3), -30000);
    // Conversion truncates toward zero; rounding down would give -2.
    EXPECT_EQ(fixedtoi(-15000), -1);
    EXPECT_EQ(fixedtoi(15000), 1);
    EXPECT_EQ(fixedtoi(9999), 0);
}

TEST(Fixed, FloatToIntTruncation) {
    EXPECT_EQ(float_to_int_trunc(2.9f), 2);
    EXPECT_EQ(float_to_int_trunc(-2.9f), -2);
    EXPECT_EQ(float_to_int_trunc(-2147483648.0f), INT_MIN);
    // Values outside int, and NaN, give INT_MIN, where a plain C++ cast would be undefined.
    EXPECT_EQ(float_to_int_trunc(2147483648.0f), INT_MIN);
    EXPECT_EQ(float_to_int_trunc(__builtin_nanf("")), INT_MIN);
    EXPECT_EQ(float_to_int_trunc(-__builtin_inff()), INT_MIN);
}
