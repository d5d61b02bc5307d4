// mod_math native functions.
//
// Trigonometry works in double precision and stores its result as a float.
// Integer arithmetic on program values is done in 64 bits, so no input
// overflows; integer results that cannot be represented saturate.
#include "modules/mod_math/mod_math.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "modules/native_args.h"

namespace {

// Gives programs float maths, angle and distance helpers and rounding, each as a native that reads
// its arguments from an array of int words. Float arguments are reinterpreted from their bits by
// fparam, computed on, and returned as bits again or saturated to an int. The one-argument
// trigonometric natives all go through float_op, which takes the double function as a template
// argument. The angle algorithms are plain functions that the natives wrap, and the function table
// at the end binds script names to natives. No state is kept between calls.
constexpr double MILLIDEG_TO_RAD = std::numbers::pi / 180000.0;
// Equals 180000 / pi, the inverse of the factor above.
constexpr double RAD_TO_MILLIDEG = 57295.77951308232;
// These are 64-bit so that sums with program angles are done in 64 bits too.
constexpr int64_t FULL_TURN = 360000;
constexpr int64_t HALF_TURN = 180000;

// Reinterprets the word and does not convert its value: the word 0x3F800000 reads as 1.0.
float fparam(const int *params, int i) { return float_from_bits(params[i]); }

// Applies a double function to the float parameter, result as float bits.
template <double (*F)(double)>
int float_op(int *params) {
    // Rounding to float happens once, after the whole double computation.
    return float_to_bits((float)F((double)fparam(params, 0)));
}

double cos_millideg(double a) { return std::cos(a * MILLIDEG_TO_RAD); }
double sin_millideg(double a) { return std::sin(a * MILLIDEG_TO_RAD); }
double tan_millideg(double a) { return std::tan(a * MILLIDEG_TO_RAD); }
// An argument outside -1..1 gives NaN, here and in asin_millideg, and it reaches the program as
// NaN bits.
double acos_millideg(double x) { return std::acos(x) * RAD_TO_MILLIDEG; }
double asin_millideg(double x) { return std::asin(x) * RAD_TO_MILLIDEG; }
double atan_millideg(double x) { return std::atan(x) * RAD_TO_MILLIDEG; }

}  // namespace

int math_abs(Instance *, int *params) {
    // Clears the sign bit of the float pattern, so -2.5 (0xC0200000) becomes 2.5 (0x40200000) and
    // -0.0 becomes 0.0. This is not an integer absolute value.
    return params[0] & 0x7FFFFFFF;
}

int math_pow(Instance *, int *params) {
    return float_to_bits((float)std::pow((double)fparam(params, 0), (double)fparam(params, 1)));
}

int math_sqrt(Instance *, int *params) {
    // A negative argument gives NaN.
    return float_to_bits(std::sqrt(fparam(params, 0)));
}

int math_cos(Instance *, int *params) { return float_op<cos_millideg>(params); }
int math_sin(Instance *, int *params) { return float_op<sin_millideg>(params); }
int math_tan(Instance *, int *params) { return float_op<tan_millideg>(params); }
int math_acos(Instance *, int *params) { return float_op<acos_millideg>(params); }
int math_asin(Instance *, int *params) { return float_op<asin_millideg>(params); }
int math_atan(Instance *, int *params) { return float_op<atan_millideg>(params); }

int math_atan2(Instance *, int *params) {
    // The first parameter is y and the second x, as in std::atan2.
    double y = fparam(params, 0), x = fparam(params, 1);
    return float_to_bits((float)(std::atan2(y, x) * RAD_TO_MILLIDEG));
}

int math_isinf(Instance *, int *params) { return std::isinf(fparam(params, 0)) ? 1 : 0; }
int math_isnan(Instance *, int *params) { return std::isnan(fparam(params, 0)) ? 1 : 0; }
int math_finite(Instance *, int *params) { return std::isfinite(fparam(params, 0)) ? 1 : 0; }

// Angle from point 1 to point 2; between -90000 and 270000, not normalised.
int math_angle_between(int x1, int y1, int x2, int y2) {
    // Widened before subtracting, since two ints can differ by more than an int holds.
    int64_t dx = (int64_t)x2 - x1, dy = (int64_t)y2 - y1;
    // Avoids dividing by zero on a vertical line. Larger y counts as down, hence 270000 for dy >
    // 0; two equal points answer 90000.
    if (dx == 0) return dy > 0 ? 270000 : 90000;
    int64_t t = (int64_t)std::trunc(std::atan((double)dy / (double)dx) * RAD_TO_MILLIDEG);
    // atan covers only half a turn, so points to the left are mirrored through HALF_TURN: from
    // (0,0) to (-10,0), t is 0 and the answer is 180000.
    return (int)(dx > 0 ? -t : HALF_TURN - t);
}

int math_fget_angle(Instance *, int *params) {
    return math_angle_between(params[0], params[1], params[2], params[3]);
}

int math_fget_dist(Instance *, int *params) {
    double dx = (double)((int64_t)params[2] - params[0]);
    double dy = (double)((int64_t)params[3] - params[1]);
    // The diagonal of the full coordinate range exceeds an int, so the result saturates.
    return double_to_int_sat(std::sqrt(dx * dx + dy * dy));
}

// Turns `angle` towards `target` by at most `step`, the shorter way round,
// and normalises the result once into 0..359999.
int math_turn_towards(int angle, int target, int step) {
    int64_t a = angle, b = target, r;
    // Shifts the start by a turn when the direct way is longer than half a turn. From 350000 to
    // 10000 with step 5000, a becomes -10000, r is -5000, and the answer is 355000. At exactly
    // half a turn nothing shifts.
    if (b > a && b - a > HALF_TURN) a += FULL_TURN;
    if (a > b && a - b > HALF_TURN) a -= FULL_TURN;
    // Either branch stops at the target instead of passing it; equal angles take the second and
    // return b.
    if (a < b)
        r = a + step < b ? a + step : b;
    else
        r = a - step > b ? a - step : b;
    // One correction is enough when both angles start in 0..359999 and step is not negative.
    if (r < 0)
        r += FULL_TURN;
    else if (r >= FULL_TURN)
        r -= FULL_TURN;
    return (int)r;
}

int math_near_angle(Instance *, int *params) {
    return math_turn_towards(params[0], params[1], params[2]);
}

int math_get_distx(Instance *, int *params) {
    return double_to_int_sat(params[1] * std::cos(params[0] * MILLIDEG_TO_RAD));
}

int math_get_disty(Instance *, int *params) {
    // The angle is negated because y grows downwards: 90000 with distance 100 gives -100, in line
    // with math_angle_between.
    return double_to_int_sat(params[1] * std::sin(-(double)params[0] * MILLIDEG_TO_RAD));
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int math_round(Instance *, int *params) { return double_to_int_sat(std::round(fparam(params, 0))); }
int math_floor(Instance *, int *params) { return double_to_int_sat(std::floor(fparam(params, 0))); }
int math_ceil(Instance *, int *params) { return double_to_int_sat(std::ceil(fparam(params, 0))); }

const ExportedFunction mod_math_exported_functions[] = {
    {"ABS", "F", 9, math_abs},
    {"POW", "FF", 9, math_pow},
    {"SQRT", "F", 9, math_sqrt},
    {"COS", "F", 9, math_cos},
    {"SIN", "F", 9, math_sin},
    {"TAN", "F", 9, math_tan},
    {"ACOS", "F", 9, math_acos},
    {"ASIN", "F", 9, math_asin},
    {"ATAN", "F", 9, math_atan},
    {"ATAN2", "FF", 9, math_atan2},
    {"ISINF", "F", 1, math_isinf},
    {"ISNAN", "F", 1, math_isnan},
    {"FINITE", "F", 1, math_finite},
    {"FGET_ANGLE", "IIII", 1, math_fget_angle},
    {"FGET_DIST", "IIII", 1, math_fget_dist},
    {"NEAR_ANGLE", "III", 1, math_near_angle},
    {"GET_DISTX", "II", 1, math_get_distx},
    {"GET_DISTY", "II", 1, math_get_disty},
    {"ROUND", "F", 1, math_round},
    {"FLOOR", "F", 1, math_floor},
    {"CEIL", "F", 1, math_ceil},
    {nullptr, nullptr, 0, nullptr},
};
