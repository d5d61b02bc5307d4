// Reference descriptions of libdraw (see modules/docs.h).
#include "modules/docs.h"

// Needs extern because const alone would keep the array private to its source file, out of the
// registry's reach.
extern const char libdraw_summary[] = "drawing primitives' engine part";

extern const FunctionDoc libdraw_function_docs[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Just the ending row: the module declares no globals or locals to describe.
extern const VariableDoc libdraw_variable_docs[] = {
    {nullptr, nullptr},
};
