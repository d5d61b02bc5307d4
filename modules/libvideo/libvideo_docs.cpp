// Reference descriptions of libvideo (see modules/docs.h).
#include "modules/docs.h"

extern const char libvideo_summary[] = "the window and the video mode settings";

extern const FunctionDoc libvideo_function_docs[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The numbers in these texts have names in libvideo_constants_def: scale quality 0, 1 and 2 are
// SCALE_NEAREST, SCALE_LINEAR and SCALE_ANISOTROPIC, and aspect ratio 1 is SRA_PRESERVE. Change
// them together.
extern const VariableDoc libvideo_variable_docs[] = {
    {"GRAPH_MODE", "video mode flags for SET_MODE (MODE_FULLSCREEN, MODE_FRAMELESS, MODE_WAITVSYNC ...)"},
    {"FULL_SCREEN", "1: SET_MODE makes a full-screen window"},
    {"SCALE_RESOLUTION", "window size as WWWWHHHH (800060: 800 x 600) the screen is scaled to; -1 none"},
    {"SCALE_RESOLUTION_ASPECTRATIO", "1: scaling keeps the screen's aspect ratio (black bars)"},
    {"SCALE_QUALITY", "scaling filter: 0 nearest, 1 linear, 2 best"},
    {nullptr, nullptr},
};
