// Reference descriptions of mod_mouse (see modules/docs.h).
#include "modules/docs.h"

extern const char mod_mouse_summary[] = "mouse functions";

extern const FunctionDoc mod_mouse_function_docs[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_mouse_variable_docs[] = {
    {nullptr, nullptr},
};
