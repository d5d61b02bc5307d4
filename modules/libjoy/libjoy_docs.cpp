// Reference descriptions of libjoy (see modules/docs.h).
#include "modules/docs.h"

// External linkage has to be requested with extern, as the registry refers to this const array by
// name.
extern const char libjoy_summary[] = "joystick state shared by the joystick modules";

extern const FunctionDoc libjoy_function_docs[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Ending row alone, matching a module without variables of its own.
extern const VariableDoc libjoy_variable_docs[] = {
    {nullptr, nullptr},
};
