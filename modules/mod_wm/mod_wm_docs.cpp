// Reference descriptions of mod_wm (see modules/docs.h).
#include "modules/docs.h"

// Reference text for the window functions: a summary, a function list and an empty variable list,
// both lists closed by a null row. MOVE_WINDOW and SET_WINDOW_POS carry the same text because both
// names lead to the same wrapper.
extern const char mod_wm_summary[] = "the window: title, icon, position, size, screen saver, locale, message boxes";

extern const FunctionDoc mod_wm_function_docs[] = {
    {"SET_TITLE", "S", "title",
     "the window's title; 1",
     ""},
    {"SET_ICON", "II", "file, graph",
     "the window's icon (32 x 32 from the graph); 1",
     ""},
    {"MINIMIZE", "", "",
     "minimises the window; 1",
     ""},
    {"MOVE_WINDOW", "II", "x, y",
     "moves the window; 1",
     ""},
    {"SET_WINDOW_POS", "II", "x, y",
     "moves the window; 1",
     ""},
    {"GET_WINDOW_POS", "PP", "address of x, address of y",
     "stores the window's position; 1",
     "0 without a window"},
    {"GET_WINDOW_SIZE", "PPPP", "addresses of window width, height, client width, client height",
     "stores the window's sizes; 1",
     "0 without a window"},
    {"GET_DESKTOP_SIZE", "PP", "address of width, address of height",
     "stores the desktop's size; 1",
     "0 when it cannot be read"},
    {"DISABLE_SCREENSAVER", "", "",
     "keeps the screen saver off; 1",
     ""},
    {"ENABLE_SCREENSAVER", "", "",
     "lets the screen saver start; 1",
     ""},
    {"GET_LOCALE", "", "",
     "the user's language and country as \"ll_CC\"",
     "\"(-_-)\" when none is known"},
    {"MESSAGEBOX", "ISS", "flags, title, message",
     "shows a message box (logged when no box can be shown)",
     ""},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The end row alone makes a valid empty list.
extern const VariableDoc mod_wm_variable_docs[] = {
    {nullptr, nullptr},
};
