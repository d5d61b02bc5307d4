// Reference descriptions of librender (see modules/docs.h).
#include "modules/docs.h"

// A const object at namespace scope has internal linkage by default in C++; the explicit extern
// lets other files link to this text.
extern const char librender_summary[] = "frame timing, fades and the drawing locals of every instance";

// Holds just the closing row of nulls, because librender exports no functions;
// librender_exported_functions is equally bare.
extern const FunctionDoc librender_function_docs[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Globals come first and instance locals follow, with nothing in the rows to mark the change.
// Names are the upper-case forms of those in librender_globals_def and librender_locals_def, so a
// variable added there needs a row here. The members of _RENDER_RESERVED_ share one row because
// programs are not meant to use them. As an example of RESOLUTION, a value of 2 makes the unit
// 1/100 pixel, so x = 1234 stands for 12.34 pixels. The pair of nulls ends the list.
extern const VariableDoc librender_variable_docs[] = {
    {"FPS", "frames shown in the last second"},
    {"SPEED_GAUGE", "percentage of the wanted frame rate reached"},
    {"FRAME_TIME", "seconds the last frame took"},
    {"RESTORE_TYPE", "kept for compatibility (the whole frame is drawn every time)"},
    {"DUMP_TYPE", "kept for compatibility (the whole frame is drawn every time)"},
    {"FADING", "1 while a FADE is in progress"},
    {"ALPHA_STEPS", "translucency levels used for 8- and 16-bit destinations"},
    {"CTYPE", "coordinate type: C_SCREEN, or C_SCROLL to draw inside a scroll"},
    {"CNUMBER", "with C_SCROLL: the scrolls the instance shows in (a mask of C_0 ... C_9; 0 all)"},
    {"X", "horizontal position (pixels, or 1/10^resolution pixels)"},
    {"Y", "vertical position, growing downwards"},
    {"Z", "depth: larger values are drawn first (further back)"},
    {"FILE", "library of the instance's graph (0: the system library)"},
    {"GRAPH", "code of the graph drawn for the instance (0: nothing drawn)"},
    {"SIZE", "size in percent on both axes (100 natural)"},
    {"ANGLE", "rotation in thousandths of a degree, counter-clockwise"},
    {"FLAGS", "drawing flags: B_HMIRROR, B_VMIRROR, B_TRANSLUCENT, B_ABLEND, B_SBLEND, B_NOCOLORKEY"},
    {"ALPHA", "opacity 0..255"},
    {"PALETTE", "palette used to draw an 8-bit graph (0: its own)"},
    {"REGION", "clipping region the instance is drawn in"},
    {"RESOLUTION", "x and y are in 1/10^resolution pixels (0: whole pixels)"},
    {"SIZE_X", "horizontal size in percent, used when size is 100"},
    {"SIZE_Y", "vertical size in percent, used when size is 100"},
    {"BLENDOP", "blend table applied when drawing (0 none)"},
    {"COLLISION_GRAPH", "graph used for collision tests instead of the drawn one (0: the drawn one)"},
    {"_RENDER_RESERVED_", "the run-time's drawing state of the instance; not for programs"},
    {"MODR", "red, green and blue colour modulation 0..255 (255: unchanged)"},
    {"MODG", "green colour modulation"},
    {"MODB", "blue colour modulation"},
    {nullptr, nullptr},
};
