// mod_joy: the program's joystick functions.
#pragma once

// Declares the native functions that the module's export table binds to script names. They share
// one shape, caller and int array in and int out, so that they fit the same function pointer
// field. How many parameters are read is settled by the signature string in that table, which the
// compiler cannot check against the function body.
struct Instance;

int modjoy_number(Instance *caller, int *params);
int modjoy_name(Instance *caller, int *params);
int modjoy_select(Instance *caller, int *params);
int modjoy_buttons(Instance *caller, int *params);
int modjoy_axes(Instance *caller, int *params);
int modjoy_hats(Instance *caller, int *params);
int modjoy_balls(Instance *caller, int *params);
int modjoy_get_button(Instance *caller, int *params);
int modjoy_get_position(Instance *caller, int *params);
int modjoy_get_hat(Instance *caller, int *params);
int modjoy_get_ball(Instance *caller, int *params);
int modjoy_get_accel(Instance *caller, int *params);
// The `_specific` forms expect the joystick in params[0] and the remaining arguments one place
// later than in the forms above.
int modjoy_buttons_specific(Instance *caller, int *params);
int modjoy_axes_specific(Instance *caller, int *params);
int modjoy_hats_specific(Instance *caller, int *params);
int modjoy_balls_specific(Instance *caller, int *params);
int modjoy_get_button_specific(Instance *caller, int *params);
int modjoy_get_position_specific(Instance *caller, int *params);
int modjoy_get_hat_specific(Instance *caller, int *params);
int modjoy_get_ball_specific(Instance *caller, int *params);
int modjoy_get_accel_specific(Instance *caller, int *params);
int modjoy_rumble(Instance *caller, int *params);
