// Reference descriptions of libmouse (see modules/docs.h).
#include "modules/docs.h"

// Without extern this const array would stay local to the file.
extern const char libmouse_summary[] = "the mouse pointer global";

extern const FunctionDoc libmouse_function_docs[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// One row describes the whole structure, because variables are documented by top-level name and
// not member by member.
extern const VariableDoc libmouse_variable_docs[] = {
    {"MOUSE", "the mouse pointer: position, its graph and drawing, buttons held (left, middle, right) and wheel steps of the frame"},
    {nullptr, nullptr},
};
