// Window-manager queries and requests behind the program's window functions.
//
// Every function works without a window (answering its failure value) and
// writes results only through the pointers it is given that are not none.
// Main thread only.
#pragma once

int wm_minimize(void);                              // 1
int wm_move_window(int x, int y);                   // 0; ignored in full screen
int wm_get_window_pos(int *x, int *y);              // -1 in full screen or without a window, else 1
int wm_get_window_size(int *ww, int *wh, int *cw, int *ch);   // 1
int wm_get_desktop_size(int *w, int *h);            // -1 when display 0 cannot be read, else 1
int wm_set_screensaver(int enabled);                // 1

// The five-character locale text "ll_CC" built from a language and a
// country ("(-" / "-)" stand for an empty one; none for both gives "(-_-)").
void wm_locale_text(const char *language, const char *country, char out[6]);
// The platform's default locale as that text.
void wm_get_locale(char out[6]);

// Shows a modal message box over the window; when it cannot be shown (no
// display, or a headless run) the message is logged at error priority.
void wm_message_box(int flags, const char *title, const char *message);
