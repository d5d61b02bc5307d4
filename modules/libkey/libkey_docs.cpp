// Reference descriptions of libkey (see modules/docs.h).
#include "modules/docs.h"

// Marked extern so the registry can link to it despite const.
extern const char libkey_summary[] = "keyboard state: modifier keys, last key and character";

extern const FunctionDoc libkey_function_docs[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The SHIFT_STATUS bits add up when several modifiers are held: left shift with control reads 2 +
// 4 = 6. Programs should test single bits rather than compare the whole value.
extern const VariableDoc libkey_variable_docs[] = {
    {"SHIFT_STATUS", "modifier keys held (bits: 1 right shift, 2 left shift, 4 control, 8 alt ...)"},
    {"ASCII", "character of the key pressed this frame (0 none)"},
    {"SCAN_CODE", "code of the key pressed this frame (_A, _ESC ...; 0 none)"},
    {nullptr, nullptr},
};
