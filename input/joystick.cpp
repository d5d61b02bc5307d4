// Joystick engine: see joystick.h.
#include "input/joystick.h"

#include "core/string_pool.h"

// Opens the joysticks present at joy_init into a fixed table and answers state queries from it
// until joy_shutdown closes them. The _specific functions do the work: joy_get turns a number into
// a handle or null, in_range checks the control's number, then SDL is asked. The shorter forms
// pass joy_selected to them.
int joy_count = 0;
SDL_Joystick *joy_handles[JOY_MAX] = {};
int joy_selected = -1;
static bool joy_started_subsystem = false;

void joy_init(void) {
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0) return;
        joy_started_subsystem = true;
        SDL_JoystickEventState(SDL_ENABLE);
    }
    int n = SDL_NumJoysticks();
    if (n < 0) n = 0;
    if (n > JOY_MAX) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "[JOY] Warning: maximum number of joysticks exceeded (%i>%i)", n, JOY_MAX);
        // Keeps the loop below and the later lookups inside joy_handles: with 40 devices, numbers
        // 0 to 31 are used.
        n = JOY_MAX;
    }
    // Devices that fail to open below are counted too, so a joystick's number stays equal to the
    // SDL index it was opened with.
    joy_count = n;
    for (int i = 0; i < n; i++) {
        joy_handles[i] = SDL_JoystickOpen(i);
        if (!joy_handles[i]) SDL_Log("[JOY] Failed to open joystick '%i'", i);
    }
    SDL_JoystickUpdate();
}

void joy_shutdown(void) {
    // Goes over the whole table, not just joy_count, and closes the handles before the subsystem
    // they belong to is stopped.
    for (int i = 0; i < JOY_MAX; i++) {
        if (joy_handles[i]) SDL_JoystickClose(joy_handles[i]);
        joy_handles[i] = nullptr;
    }
    joy_count = 0;
    joy_selected = -1;
    if (joy_started_subsystem && SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    joy_started_subsystem = false;
}

// The open joystick n, none when n is not an open joystick.
static SDL_Joystick *joy_get(int n) { return (n >= 0 && n < joy_count) ? joy_handles[n] : nullptr; }

static bool in_range(int i, int count) { return i >= 0 && i < count; }

int libjoy_num(void) { return joy_count; }

int libjoy_name(int n) {
    // Asks SDL by device index, not through the table, so a joystick that could not be opened can
    // still be named.
    const char *name = (n >= 0 && n < SDL_NumJoysticks()) ? SDL_JoystickNameForIndex(n) : nullptr;
    int id = string_new(name ? name : "");
    string_use(id);
    return id;
}

// A bad number is caught later by joy_get: after selecting 7 with two joysticks, libjoy_buttons
// answers 0.
int libjoy_select(int n) { return joy_selected = n; }

int libjoy_buttons_specific(int n) {
    SDL_Joystick *j = joy_get(n);
    return j ? SDL_JoystickNumButtons(j) : 0;
}
int libjoy_axes_specific(int n) {
    SDL_Joystick *j = joy_get(n);
    return j ? SDL_JoystickNumAxes(j) : 0;
}
int libjoy_hats_specific(int n) {
    SDL_Joystick *j = joy_get(n);
    return j ? SDL_JoystickNumHats(j) : 0;
}
int libjoy_balls_specific(int n) {
    SDL_Joystick *j = joy_get(n);
    return j ? SDL_JoystickNumBalls(j) : 0;
}

int libjoy_get_button_specific(int n, int b) {
    SDL_Joystick *j = joy_get(n);
    // 0 also means a released button, so the caller cannot tell a bad number from one.
    if (!j || !in_range(b, SDL_JoystickNumButtons(j))) return 0;
    return SDL_JoystickGetButton(j, b) ? 1 : 0;
}
int libjoy_get_position_specific(int n, int a) {
    SDL_Joystick *j = joy_get(n);
    if (!j || !in_range(a, SDL_JoystickNumAxes(j))) return 0;
    return SDL_JoystickGetAxis(j, a);
}
int libjoy_get_hat_specific(int n, int h) {
    SDL_Joystick *j = joy_get(n);
    if (!j || !in_range(h, SDL_JoystickNumHats(j))) return 0;
    return SDL_JoystickGetHat(j, h);
}
int libjoy_get_ball_specific(int n, int b, int *dx, int *dy) {
    SDL_Joystick *j = joy_get(n);
    if (!j || !in_range(b, SDL_JoystickNumBalls(j))) return -1;
    int x = 0, y = 0;
    // SDL reports the motion since the previous call, so reading a ball twice in a frame splits
    // its movement.
    int r = SDL_JoystickGetBall(j, b, &x, &y);
    // Either pointer may be null; after a bad number both targets keep their old values.
    if (dx) *dx = x;
    if (dy) *dy = y;
    return r;
}
int libjoy_get_accel_specific(int, int *, int *, int *) { return -1; }

int libjoy_buttons(void) { return libjoy_buttons_specific(joy_selected); }
int libjoy_axes(void) { return libjoy_axes_specific(joy_selected); }
int libjoy_hats(void) { return libjoy_hats_specific(joy_selected); }
int libjoy_balls(void) { return libjoy_balls_specific(joy_selected); }
int libjoy_get_button(int b) { return libjoy_get_button_specific(joy_selected, b); }
int libjoy_get_position(int a) { return libjoy_get_position_specific(joy_selected, a); }
int libjoy_get_hat(int h) { return libjoy_get_hat_specific(joy_selected, h); }
int libjoy_get_ball(int b, int *dx, int *dy) { return libjoy_get_ball_specific(joy_selected, b, dx, dy); }
int libjoy_get_accel(int *x, int *y, int *z) { return libjoy_get_accel_specific(joy_selected, x, y, z); }

Uint16 joy_rumble_strength(int v) {
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    // 257 is 65535 / 255, so the ends meet exactly: 0 gives 0, 128 gives 32896 and 255 gives
    // 65535. A factor of 256 would stop at 65280.
    return (Uint16)(v * 257);
}

int libjoy_rumble(int n, int low, int high, int ms) {
    SDL_Joystick *j = joy_get(n);
    if (!j) return -1;
    return SDL_JoystickRumble(j, joy_rumble_strength(low), joy_rumble_strength(high), (Uint32)(ms < 0 ? 0 : ms));
}
