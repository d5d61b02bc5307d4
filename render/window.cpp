// Window-manager functions: see window.h.
#include "render/window.h"

#include <SDL.h>

#include <cstring>

#include "render/video.h"

// Passes the program's window requests on to SDL through the shared `window` pointer. Functions
// that need a window test it first, and moving or locating the window is also ruled out by
// `full_screen`. Results go out through pointers that may be null. The locale path runs from SDL's
// preferred list through wm_locale_text, which builds the five-character text, and the message box
// turns to the log when nothing can be shown.
int wm_minimize(void) {
    if (window) SDL_MinimizeWindow(window);
    return 1;
}

int wm_move_window(int x, int y) {
    if (window && !full_screen) SDL_SetWindowPosition(window, x, y);
    return 0;
}

int wm_get_window_pos(int *x, int *y) {
    if (full_screen || !window) return -1;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    if (x) *x = wx;
    if (y) *y = wy;
    return 1;
}

int wm_get_window_size(int *ww, int *wh, int *cw, int *ch) {
    // SDL reports only the client area, so both pairs get the same numbers. Without a window all
    // four are 0 and the result is still 1.
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    if (ww) *ww = w;
    if (wh) *wh = h;
    if (cw) *cw = w;
    if (ch) *ch = h;
    return 1;
}

int wm_get_desktop_size(int *w, int *h) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return -1;
    if (w) *w = mode.w;
    if (h) *h = mode.h;
    return 1;
}

int wm_set_screensaver(int enabled) {
    if (enabled) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
    return 1;
}

// Copies up to two characters of `part`, or `empty` when it has none.
static void locale_part(char *out, const char *part, const char *empty) {
    if (!part || !*part) part = empty;
    out[0] = part[0];
    // A one-character part ends here with a NUL. out[2] is never written, so the caller's buffer
    // must be zeroed beforehand.
    out[1] = part[1] ? part[1] : '\0';
}

void wm_locale_text(const char *language, const char *country, char out[6]) {
    if (!language && !country) {
        strcpy(out, "(-_-)");
        return;
    }
    // Two characters and a NUL each, so the joined text just fills out[6]: "en" and "US" give
    // "en_US", "en" and "" give "en_-)".
    char lang[3] = {}, ctry[3] = {};
    locale_part(lang, language, "(-");
    locale_part(ctry, country, "-)");
    SDL_snprintf(out, 6, "%s_%s", lang, ctry);
}

// The desktop's default locale is SDL's first preferred locale.
void wm_get_locale(char out[6]) {
    SDL_Locale *list = SDL_GetPreferredLocales();
    if (!list || !list[0].language) {
        SDL_free(list);
        wm_locale_text(nullptr, nullptr, out);
        return;
    }
    wm_locale_text(list[0].language, list[0].country ? list[0].country : "", out);
    SDL_free(list);
}

static bool headless_video(void) {
    const char *driver = SDL_GetCurrentVideoDriver();
    return !driver || !strcmp(driver, "offscreen") || !strcmp(driver, "dummy");
}

void wm_message_box(int flags, const char *title, const char *message) {
    // The headless test comes first, so SDL is not asked for a box under those drivers.
    if (headless_video() ||
        SDL_ShowSimpleMessageBox((Uint32)flags, title ? title : "", message ? message : "", window) != 0)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s\n", message ? message : "");
}
