// mod_math natives: the angle algorithms, distances, rounding and the float
// functions, including results that do not fit an int.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "modules/native_args.h"
#include "modules/mod_math/mod_math.h"

namespace {

// Natives read their parameters from an int array, so a float argument travels as its bit pattern;
// in the tables below an unwrapped number is a plain int.
int F(float f) { return float_to_bits(f); }

TEST(LibMath, IntegerResults) {
    // MIN is a subtraction because 2147483648 does not fit an int, so the direct literal would
    // have a wider type.
    constexpr int MAX = 2147483647, MIN = -2147483647 - 1;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *name;
        SysFunc f;
        // Values a row leaves out are zero-initialised, so every native gets four readable slots.
        int p[4];
        // Angles are in thousandths of a degree: from 350000 towards 10000 the gap is 20000, so a
        // step of 5000 gives 355000 and one of 30000 stops at 10000.
        int out;
    } cases[] = {
        {"NEAR_ANGLE across 0, small step", math_near_angle, {350000, 10000, 5000}, 355000},
        {"NEAR_ANGLE across 0, reaches", math_near_angle, {350000, 10000, 30000}, 10000},
        {"NEAR_ANGLE clamps at target", math_near_angle, {0, 90000, 100000}, 90000},
        {"NEAR_ANGLE downwards across 0", math_near_angle, {10000, 350000, 5000}, 5000},
        {"NEAR_ANGLE extreme values", math_near_angle, {MAX, MIN, MAX}, 0},
        {"FGET_ANGLE diagonal", math_fget_angle, {0, 0, 10, 10}, -45000},
        {"FGET_ANGLE left", math_fget_angle, {0, 0, -10, 0}, 180000},
        {"FGET_ANGLE down", math_fget_angle, {0, 0, 0, 5}, 270000},
        {"FGET_ANGLE up", math_fget_angle, {0, 0, 0, -5}, 90000},
        {"FGET_ANGLE same point", math_fget_angle, {3, 3, 3, 3}, 90000},
        {"FGET_ANGLE far apart", math_fget_angle, {MIN, 0, MAX, 0}, 0},
        {"FGET_DIST", math_fget_dist, {1, 1, 4, 5}, 5},
        {"FGET_DIST beyond int", math_fget_dist, {MIN, MIN, MAX, MAX}, MAX},
        {"GET_DISTX", math_get_distx, {90000, 10}, 0},
        {"GET_DISTY", math_get_disty, {90000, 10}, -10},
        {"GET_DISTX 0", math_get_distx, {0, 10}, 10},
        {"GET_DISTY 270000", math_get_disty, {270000, 10}, 10},
        {"ROUND half up", math_round, {F(2.5f)}, 3},
        {"ROUND half away from zero", math_round, {F(-2.5f)}, -3},
        {"ROUND NaN", math_round, {F(nan)}, 0},
        {"ROUND too large", math_round, {F(1e20f)}, MAX},
        {"FLOOR", math_floor, {F(-1.5f)}, -2},
        {"CEIL", math_ceil, {F(-1.5f)}, -1},
        {"CEIL too small", math_ceil, {F(-1e20f)}, MIN},
        {"ISNAN NaN", math_isnan, {F(nan)}, 1},
        {"ISINF NaN", math_isinf, {F(nan)}, 0},
        {"ISINF -inf", math_isinf, {F(-INFINITY)}, 1},
        {"FINITE inf", math_finite, {F(INFINITY)}, 0},
        {"FINITE 1", math_finite, {F(1.0f)}, 1},
    };
    for (Case &c : cases) EXPECT_EQ(c.f(nullptr, c.p), c.out) << c.name;
}

TEST(LibMath, FloatResultsUseThousandthsOfDegrees) {
    struct Case {
        const char *name;
        SysFunc f;
        // Rows for one-argument functions set b to 0; in ATAN2 a is y and b is x, hence 135000 for
        // (1, -1).
        float a, b;
        float out;
    } cases[] = {
        {"ABS", math_abs, -2.5f, 0, 2.5f},
        {"POW", math_pow, 2.0f, 10.0f, 1024.0f},
        {"SQRT", math_sqrt, 16.0f, 0, 4.0f},
        {"COS", math_cos, 180000.0f, 0, -1.0f},
        {"SIN", math_sin, 90000.0f, 0, 1.0f},
        {"TAN", math_tan, 45000.0f, 0, 1.0f},
        {"ACOS", math_acos, 0.0f, 0, 90000.0f},
        {"ASIN", math_asin, 1.0f, 0, 90000.0f},
        {"ATAN", math_atan, 1.0f, 0, 45000.0f},
        {"ATAN2", math_atan2, 1.0f, -1.0f, 135000.0f},
    };
    for (Case &c : cases) {
        int p[2] = {F(c.a), F(c.b)};
        // The tolerance is 0.1% of the expected value plus a small absolute part: about 90 for
        // 90000, about 0.001 for 1.
        EXPECT_NEAR(float_from_bits(c.f(nullptr, p)), c.out, 1e-3f * std::fabs(c.out) + 1e-6f) << c.name;
    }
    // Negative zero has its sign bit set, so its int form is not 0. Comparing the raw result
    // proves the sign was cleared, which a float comparison would miss because both zeros are
    // equal.
    int minus_zero[1] = {F(-0.0f)};
    EXPECT_EQ(math_abs(nullptr, minus_zero), 0);
}

}  // namespace
