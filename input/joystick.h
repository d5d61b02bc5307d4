// Joysticks opened once at module start and read by polling SDL's state.
//
// At most JOY_MAX joysticks are open; an entry stays none when opening it
// failed. Every query checks the joystick number against the open count
// and the button/axis/hat/ball number against the device's own range:
// bad numbers answer 0 (-1 for balls and rumble), never touch SDL.
// No event is consulted. Main thread only.
#pragma once
#include <SDL.h>

constexpr int JOY_MAX = 32;

extern int joy_count;                  // open joysticks, 0..JOY_MAX
extern SDL_Joystick *joy_handles[JOY_MAX];
extern int joy_selected;               // -1 until libjoy_select

void joy_init(void);
void joy_shutdown(void);

int libjoy_num(void);
int libjoy_name(int n);                 // new string-pool string (one reference)
int libjoy_select(int n);               // no check; returns n

int libjoy_buttons_specific(int n);
int libjoy_axes_specific(int n);
int libjoy_hats_specific(int n);
int libjoy_balls_specific(int n);
int libjoy_get_button_specific(int n, int b);
int libjoy_get_position_specific(int n, int a);
int libjoy_get_hat_specific(int n, int h);
int libjoy_get_ball_specific(int n, int b, int *dx, int *dy);   // 0, or -1
int libjoy_get_accel_specific(int n, int *x, int *y, int *z);   // always -1

int libjoy_buttons(void);
int libjoy_axes(void);
int libjoy_hats(void);
int libjoy_balls(void);
int libjoy_get_button(int b);
int libjoy_get_position(int a);
int libjoy_get_hat(int h);
int libjoy_get_ball(int b, int *dx, int *dy);
int libjoy_get_accel(int *x, int *y, int *z);

// low and high clamped to 0..255 and scaled by 257; -1 for a bad joystick.
int libjoy_rumble(int n, int low, int high, int ms);
// The 0..255 rumble strength in SDL's 0..65535 range.
Uint16 joy_rumble_strength(int v);
