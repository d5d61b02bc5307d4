// Reference descriptions of mod_video (see modules/docs.h).
#include "modules/docs.h"

// Reference text for the video functions, held as a summary and two lists ended by null rows. A
// function is identified by name and signature together, since SET_MODE appears once as II and
// once as III.
extern const char mod_video_summary[] = "video mode, frame rate and fades";

// The -1 of GET_MODES and the 1 of MODE_IS_OK are normal answers, so they stand in the result text
// and the failure text stays empty.
extern const FunctionDoc mod_video_function_docs[] = {
    {"SET_MODE", "II", "width, height",
     "sets the video mode (window and screen graph) at the depth of graph_mode",
     "-1 when the window or renderer cannot be made (logged)"},
    {"SET_MODE", "III", "width, height, depth",
     "sets the video mode; the depth is kept for compatibility (the screen is 32-bit)",
     "-1 when the window or renderer cannot be made (logged)"},
    {"SET_FPS", "II", "frames per second, skip",
     "sets the frame rate (0: as fast as possible) and how many pictures may be skipped to keep it",
     ""},
    {"GET_MODES", "II", "depth, flags",
     "-1: there is no list of modes (any size works)",
     ""},
    {"MODE_IS_OK", "IIII", "width, height, depth, flags",
     "1: every mode can be set",
     ""},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_video_variable_docs[] = {
    {nullptr, nullptr},
};
