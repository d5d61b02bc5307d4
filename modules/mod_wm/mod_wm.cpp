// mod_wm: thin wrappers over render/window and the video mode. Pointer
// parameters are checked VM addresses; a bad one is not written.
#include "modules/mod_wm/mod_wm.h"

#include "core/string_pool.h"
#include "modules/native_args.h"
#include "graphics/grlib.h"
#include "render/video.h"
#include "render/window.h"

// Each wrapper unpacks its parameter words and makes one engine call. StringArg and IntOut are
// temporaries that live until the end of the full call expression, so string references are
// released and program variables written only after the engine has returned.
int modwm_set_title(Instance *, int *p) {
    gr_set_caption(StringArg(p[0]).get());
    return 1;
}

int modwm_set_icon(Instance *, int *p) {
    gr_set_icon(bitmap_get(p[0], p[1]));
    return 1;
}

int modwm_minimize(Instance *, int *) { return wm_minimize(); }
int modwm_move_window(Instance *, int *p) { return wm_move_window(p[0], p[1]); }
int modwm_get_window_pos(Instance *, int *p) { return wm_get_window_pos(IntOut(p[0]), IntOut(p[1])); }
int modwm_get_window_size(Instance *, int *p) {
    // Each address is checked by itself: a bad one gives a null pointer for that value while the
    // others are still stored.
    return wm_get_window_size(IntOut(p[0]), IntOut(p[1]), IntOut(p[2]), IntOut(p[3]));
}
int modwm_get_desktop_size(Instance *, int *p) { return wm_get_desktop_size(IntOut(p[0]), IntOut(p[1])); }
int modwm_disable_screensaver(Instance *, int *) { return wm_set_screensaver(0); }
int modwm_enable_screensaver(Instance *, int *) { return wm_set_screensaver(1); }

int modwm_get_locale(Instance *, int *) {
    // Five characters and the terminator, as in "ll_CC".
    char text[6];
    wm_get_locale(text);
    return string_result(text);
}

int modwm_messagebox(Instance *, int *p) {
    // get() passes null for an id that holds no string, which keeps a missing text distinct from
    // an empty one.
    wm_message_box(p[0], StringArg(p[1]).get(), StringArg(p[2]).get());
    return 0;
}
