// mod_joy: script forms of the joystick queries, on the selected joystick
// or on a named one. Pointer parameters are checked VM addresses; a bad
// one is simply not written.
#include "modules/mod_joy/mod_joy.h"

#include "modules/native_args.h"
#include "input/joystick.h"

// Adapts script calls to the joystick library: a function unpacks the int parameter array,
// forwards the values and returns the library's answer unchanged, apart from the two acceleration
// queries, which answer a constant. There are two families. The first works on the joystick chosen
// through modjoy_select, while the `_specific` one takes the joystick in p[0] and so finds its
// other arguments one place later.
int modjoy_number(Instance *, int *) { return libjoy_num(); }
int modjoy_name(Instance *, int *p) { return libjoy_name(p[0]); }
int modjoy_select(Instance *, int *p) { return libjoy_select(p[0]); }

int modjoy_buttons(Instance *, int *) { return libjoy_buttons(); }
int modjoy_axes(Instance *, int *) { return libjoy_axes(); }
int modjoy_hats(Instance *, int *) { return libjoy_hats(); }
int modjoy_balls(Instance *, int *) { return libjoy_balls(); }
int modjoy_get_button(Instance *, int *p) { return libjoy_get_button(p[0]); }
int modjoy_get_position(Instance *, int *p) { return libjoy_get_position(p[0]); }
int modjoy_get_hat(Instance *, int *p) { return libjoy_get_hat(p[0]); }
// The IntOut temporaries last until the whole return expression has been evaluated, so they
// outlive the library call that uses them.
int modjoy_get_ball(Instance *, int *p) { return libjoy_get_ball(p[0], IntOut(p[1]), IntOut(p[2])); }
// Answers -1 whatever is passed; the addresses in the parameter array are neither read nor
// written.
int modjoy_get_accel(Instance *, int *) { return -1; }

int modjoy_buttons_specific(Instance *, int *p) { return libjoy_buttons_specific(p[0]); }
int modjoy_axes_specific(Instance *, int *p) { return libjoy_axes_specific(p[0]); }
int modjoy_hats_specific(Instance *, int *p) { return libjoy_hats_specific(p[0]); }
int modjoy_balls_specific(Instance *, int *p) { return libjoy_balls_specific(p[0]); }
int modjoy_get_button_specific(Instance *, int *p) { return libjoy_get_button_specific(p[0], p[1]); }
int modjoy_get_position_specific(Instance *, int *p) { return libjoy_get_position_specific(p[0], p[1]); }
int modjoy_get_hat_specific(Instance *, int *p) { return libjoy_get_hat_specific(p[0], p[1]); }
// With the joystick in p[0] and the ball in p[1], the two output addresses move up to p[2] and
// p[3].
int modjoy_get_ball_specific(Instance *, int *p) {
    return libjoy_get_ball_specific(p[0], p[1], IntOut(p[2]), IntOut(p[3]));
}
int modjoy_get_accel_specific(Instance *, int *) { return -1; }

int modjoy_rumble(Instance *, int *p) { return libjoy_rumble(p[0], p[1], p[2], p[3]); }
