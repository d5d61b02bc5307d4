// mod_multi: finger events to touch records.
#include "input/touch.h"

#include <cstring>

#include "input/replay.h"
#include "render/video.h"

// Turns SDL finger events into a fixed table of touch records. parse_input_events measures the
// window on each call and builds a letterbox, touch_take_events drains the queue, and take_event
// finds a finger's record and stores its mapped position and pressure. The records and numpointers
// are shared globals without a lock.
TouchPointer pointers[MULTI_MAX_POINTERS];
int32_t numpointers;

namespace {

constexpr int EVENT_BATCH = 64;

// One axis of the mapping: 0 left of the picture, the maximum right of it.
int32_t map_axis(int p, int offset, int window, int max, double inv) {
    if (p < offset) return 0;
    if (p > window - offset) return max;
    return (int32_t)((p - offset) * inv);
}

// Fingers on the device as SDL counts them (a replay counts its own).
// SDL looks the device up through the video subsystem, so without it the
// count stays as it was.
int32_t fingers_on(SDL_TouchID device) {
    if (replay_playing()) return replay_finger_count(device);
    return SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetNumTouchFingers(device) : numpointers;
}

void update_position(TouchPointer &t, const SDL_TouchFingerEvent &e, const TouchLetterbox &box) {
    // The cast truncates: a pressure of 0.5 gives 127.5 and is stored as 127.
    t.pressure = (int32_t)(e.pressure * 255.0f);
    touch_map(box, e.x, e.y, &t.x, &t.y);
}

void take_event(const SDL_Event &ev, const TouchLetterbox &box) {
    const SDL_TouchFingerEvent &e = ev.tfinger;
    const int i = get_sdlfinger_index(e.fingerId);
    switch (ev.type) {
    case SDL_FINGERDOWN:
        if (i == -1) return;
        numpointers = fingers_on(e.touchId);
        pointers[i].finger = e.fingerId;
        pointers[i].active = 1;
        update_position(pointers[i], e, box);
        break;
    case SDL_FINGERUP:
        // The count is refreshed before the index check, so lifting a finger that found no record
        // still updates numpointers.
        numpointers = fingers_on(e.touchId);
        if (i == -1) return;
        pointers[i].active = 0;
        pointers[i].pressure = 0;
        break;
    case SDL_FINGERMOTION:
        if (i == -1) return;
        update_position(pointers[i], e, box);
        break;
    default:
        break;
    }
}

}  // namespace

bool touch_letterbox(int W, int H, int sw, int sh, TouchLetterbox *out) {
    if (W < 1 || H < 1 || sw < 1 || sh < 1) return false;
    TouchLetterbox b{};
    // The other axis keeps the zero offset from b{}. A 1000 x 480 window showing 320 x 240 gets
    // scale 2, offset_x 180 and inv 0.5, so a finger at fx 0.5 is pixel 500 and maps to x = (500 -
    // 180) * 0.5 = 160.
    if (W > H) {
        b.scale = (double)H / sh;
        b.offset_x = (int)((W - sw * b.scale) * 0.5);
    } else {
        b.scale = (double)W / sw;
        b.offset_y = (int)((H - sh * b.scale) * 0.5);
    }
    b.inv = 1.0 / b.scale;
    b.max_x = (int)((W - 2 * b.offset_x) * b.inv);
    b.max_y = (int)((H - 2 * b.offset_y) * b.inv);
    b.window_w = W;
    b.window_h = H;
    *out = b;
    return true;
}

void touch_map(const TouchLetterbox &box, float fx, float fy, int32_t *x, int32_t *y) {
    const int px = (int)((float)box.window_w * fx), py = (int)((float)box.window_h * fy);
    *x = map_axis(px, box.offset_x, box.window_w, box.max_x, box.inv);
    *y = map_axis(py, box.offset_y, box.window_h, box.max_y, box.inv);
}

int get_sdlfinger_index(SDL_FingerID finger) {
    // The owner search must finish before a free record is considered: with record 0 free and the
    // finger in record 3, a single pass would return 0 and split the finger over two records.
    for (int i = 0; i < MULTI_MAX_POINTERS; i++)
        if (pointers[i].active && pointers[i].finger == finger) return i;
    for (int i = 0; i < MULTI_MAX_POINTERS; i++)
        if (!pointers[i].active) return i;
    return -1;
}

void touch_take_events(const TouchLetterbox &box) {
    SDL_Event events[EVENT_BATCH];
    int n;
    // The type range covers down, up and motion, which SDL numbers consecutively. Zero (queue
    // empty) or a negative error ends the loop.
    while ((n = SDL_PeepEvents(events, EVENT_BATCH, SDL_GETEVENT, SDL_FINGERDOWN, SDL_FINGERMOTION)) > 0)
        for (int i = 0; i < n; i++) take_event(events[i], box);
}

void parse_input_events(void) {
    TouchLetterbox box;
    int W = 0, H = 0;
    if (scr_initialized && window) SDL_GetWindowSize(window, &W, &H);
    // box is filled only when touch_letterbox succeeds, so nothing past this check sees it unset.
    if (!scr_initialized || !window || !touch_letterbox(W, H, scr_width, scr_height, &box)) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "Unexpected condition getting resolution (did you call set_mode?), refusing to parse events");
        return;
    }
    touch_take_events(box);
}

void touch_init(void) {
    SDL_SetHint("SDL_ANDROID_SEPARATE_MOUSE_AND_TOUCH", "1");
}

void touch_reset(void) {
    // A zeroed finger id matches no finger, because the lookup tests active first.
    std::memset(pointers, 0, sizeof(pointers));
    numpointers = 0;
}
