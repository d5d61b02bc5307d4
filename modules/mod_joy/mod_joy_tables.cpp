// Definition tables of mod_joy: joystick functions for scripts.
#include "core/dcb.h"
#include "modules/modules.h"
#include "modules/mod_joy/mod_joy.h"

// Registers the joystick functions with the script system and names libjoy as the library they
// need. The export table does the real work: it maps script names and signatures to the native
// wrappers, and the other tables hold no entries beyond their null end rows. Several script names
// appear twice with different signatures, so a name alone does not identify a function.
const char *mod_joy_module_dependencies[] = {"libjoy", nullptr};

const ConstantDef mod_joy_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_joy_types_def[] = "";

const char mod_joy_globals_def[] = "";

const char mod_joy_locals_def[] = "";

// The signature selects the family: JOY_GET_BUTTON with "I" reaches modjoy_get_button and asks the
// selected joystick, while "II" reaches modjoy_get_button_specific with the joystick first. Some
// names are aliases, such as JOY_AXES and JOY_NUM_AXES, and must keep pointing at the same
// function in both families. JOY_NAME is the only row typed as a string, so its int result stands
// for a string and not for a number.
const ExportedFunction mod_joy_exported_functions[] = {
    {"JOY_NUMBER", "", TYPE_INT, modjoy_number},
    {"JOY_NAME", "I", TYPE_STRING, modjoy_name},
    {"JOY_SELECT", "I", TYPE_INT, modjoy_select},
    {"JOY_BUTTONS", "", TYPE_INT, modjoy_buttons},
    {"JOY_NUM_BUTTONS", "", TYPE_INT, modjoy_buttons},
    {"JOY_AXES", "", TYPE_INT, modjoy_axes},
    {"JOY_NUM_AXES", "", TYPE_INT, modjoy_axes},
    {"JOY_NUM_HATS", "", TYPE_INT, modjoy_hats},
    {"JOY_NUM_BALLS", "", TYPE_INT, modjoy_balls},
    {"JOY_GET_BUTTON", "I", TYPE_INT, modjoy_get_button},
    {"JOY_GET_POSITION", "I", TYPE_INT, modjoy_get_position},
    {"JOY_GET_AXIS", "I", TYPE_INT, modjoy_get_position},
    {"JOY_GET_HAT", "I", TYPE_INT, modjoy_get_hat},
    {"JOY_GET_BALL", "IPP", TYPE_INT, modjoy_get_ball},
    {"JOY_GET_ACCEL", "PPP", TYPE_INT, modjoy_get_accel},
    {"JOY_BUTTONS", "I", TYPE_INT, modjoy_buttons_specific},
    {"JOY_NUM_BUTTONS", "I", TYPE_INT, modjoy_buttons_specific},
    {"JOY_AXES", "I", TYPE_INT, modjoy_axes_specific},
    {"JOY_NUM_AXES", "I", TYPE_INT, modjoy_axes_specific},
    {"JOY_NUM_HATS", "I", TYPE_INT, modjoy_hats_specific},
    {"JOY_NUM_BALLS", "I", TYPE_INT, modjoy_balls_specific},
    {"JOY_GET_BUTTON", "II", TYPE_INT, modjoy_get_button_specific},
    {"JOY_GET_POSITION", "II", TYPE_INT, modjoy_get_position_specific},
    {"JOY_GET_AXIS", "II", TYPE_INT, modjoy_get_position_specific},
    {"JOY_GET_HAT", "II", TYPE_INT, modjoy_get_hat_specific},
    {"JOY_GET_BALL", "IIPP", TYPE_INT, modjoy_get_ball_specific},
    {"JOY_GET_ACCEL", "IPPP", TYPE_INT, modjoy_get_accel_specific},
    {"JOY_RUMBLE", "IIII", TYPE_INT, modjoy_rumble},
    {nullptr, nullptr, 0, nullptr},
};

// Just the end row: the wrappers work from their parameters alone and look up no script variables.
DlVarFixup mod_joy_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_joy_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
