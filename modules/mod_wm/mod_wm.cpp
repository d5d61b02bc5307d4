// mod_wm: thin wrappers over render/window and the video mode. Pointer
// parameters are checked VM addresses; a bad one is not written.
#include "modules/mod_wm/mod_wm.h"

#include "core/string_pool.h"
#include "modules/native_args.h"
#include "graphics/grlib.h"
#include "render/video.h"
#include "render/window.h"

int modwm_set_title(Instance *, int *p) {
    gr_set_caption(string_get(p[0]));
    string_discard(p[0]);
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
    return wm_get_window_size(IntOut(p[0]), IntOut(p[1]), IntOut(p[2]), IntOut(p[3]));
}
int modwm_get_desktop_size(Instance *, int *p) { return wm_get_desktop_size(IntOut(p[0]), IntOut(p[1])); }
int modwm_disable_screensaver(Instance *, int *) { return wm_set_screensaver(0); }
int modwm_enable_screensaver(Instance *, int *) { return wm_set_screensaver(1); }

int modwm_get_locale(Instance *, int *) {
    char text[6];
    wm_get_locale(text);
    int id = string_new(text);
    string_use(id);
    return id;
}

int modwm_messagebox(Instance *, int *p) {
    wm_message_box(p[0], string_get(p[1]), string_get(p[2]));
    string_discard(p[1]);
    string_discard(p[2]);
    return 0;
}
