// mod_math: float maths, angle helpers and rounding for programs.
//
// Angles are in thousandths of a degree (360000 a full turn, PI = 180000).
// Float parameters and results are 32-bit float bit patterns; integer results
// computed from floats saturate at the int range (NaN gives 0).
#pragma once

#include "core/sysproc.h"

int math_abs(Instance *caller, int *params);
int math_pow(Instance *caller, int *params);
int math_sqrt(Instance *caller, int *params);
int math_cos(Instance *caller, int *params);
int math_sin(Instance *caller, int *params);
int math_tan(Instance *caller, int *params);
int math_acos(Instance *caller, int *params);
int math_asin(Instance *caller, int *params);
int math_atan(Instance *caller, int *params);
int math_atan2(Instance *caller, int *params);
int math_isinf(Instance *caller, int *params);
int math_isnan(Instance *caller, int *params);
int math_finite(Instance *caller, int *params);
int math_fget_angle(Instance *caller, int *params);
int math_fget_dist(Instance *caller, int *params);
int math_near_angle(Instance *caller, int *params);
int math_get_distx(Instance *caller, int *params);
int math_get_disty(Instance *caller, int *params);
int math_round(Instance *caller, int *params);
int math_floor(Instance *caller, int *params);
int math_ceil(Instance *caller, int *params);

// The angle algorithms on plain values (also used by the natives above).
int math_angle_between(int x1, int y1, int x2, int y2);
int math_turn_towards(int angle, int target, int step);

extern const ExportedFunction mod_math_exported_functions[];
