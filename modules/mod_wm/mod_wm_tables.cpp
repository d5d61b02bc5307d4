// Definition tables of mod_wm: window functions.
#include "core/dcb.h"
#include "modules/modules.h"
#include "modules/mod_wm/mod_wm.h"

// Publishes the window functions and message box flags to programs. The function rows tie a name
// and signature to a modwm wrapper, and the signature must supply every word that wrapper reads
// from its parameters.
const char *mod_wm_module_dependencies[] = {"libgrbase", "libvideo", "libwm", nullptr};

// The wrapper passes the flags word on unchanged, so these values must stay equal to SDL's own
// message box flags.
const ConstantDef mod_wm_constants_def[] = {
    {"MESSAGEBOX_ERROR", TYPE_INT, 16},
    {"MESSAGEBOX_WARNING", TYPE_INT, 32},
    {"MESSAGEBOX_INFORMATION", TYPE_INT, 64},
    {nullptr, 0, 0},
};

const char mod_wm_types_def[] = "";

const char mod_wm_globals_def[] = "";

const char mod_wm_locals_def[] = "";

// Two names share modwm_move_window. TYPE_STRING marks the word from GET_LOCALE as a string id
// whose reference the caller takes over, while MESSAGEBOX has no typed result and its wrapper
// returns 0.
const ExportedFunction mod_wm_exported_functions[] = {
    {"SET_TITLE", "S", TYPE_INT, modwm_set_title},
    {"SET_ICON", "II", TYPE_INT, modwm_set_icon},
    {"MINIMIZE", "", TYPE_INT, modwm_minimize},
    {"MOVE_WINDOW", "II", TYPE_INT, modwm_move_window},
    {"SET_WINDOW_POS", "II", TYPE_INT, modwm_move_window},
    {"GET_WINDOW_POS", "PP", TYPE_INT, modwm_get_window_pos},
    {"GET_WINDOW_SIZE", "PPPP", TYPE_INT, modwm_get_window_size},
    {"GET_DESKTOP_SIZE", "PP", TYPE_INT, modwm_get_desktop_size},
    {"DISABLE_SCREENSAVER", "", TYPE_INT, modwm_disable_screensaver},
    {"ENABLE_SCREENSAVER", "", TYPE_INT, modwm_enable_screensaver},
    {"GET_LOCALE", "", TYPE_STRING, modwm_get_locale},
    {"MESSAGEBOX", "ISS", TYPE_UNDEFINED, modwm_messagebox},
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_wm_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_wm_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
