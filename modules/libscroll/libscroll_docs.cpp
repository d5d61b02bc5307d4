// Reference descriptions of libscroll (see modules/docs.h).
#include "modules/docs.h"

extern const char libscroll_summary[] = "the ten scrolling planes and the scroll locals of instances";

// Only the closing row: the module exports no functions.
extern const FunctionDoc libscroll_function_docs[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// SCROLL covers all members of the structure in one row. The CTYPE and CNUMBER texts are the same
// as librender's, so change both together.
extern const VariableDoc libscroll_variable_docs[] = {
    {"SCROLL", "the ten scrolls: positions of both planes, depth, camera instance, parallax ratio, speed, regions, flags, alpha, colour modulation, followed scroll"},
    {"CTYPE", "coordinate type: C_SCREEN, or C_SCROLL to draw inside a scroll"},
    {"CNUMBER", "with C_SCROLL: the scrolls the instance shows in (a mask of C_0 ... C_9; 0 all)"},
    {nullptr, nullptr},
};
