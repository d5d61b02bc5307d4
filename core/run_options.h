// Options of the desktop front end that the engine honours.
#pragma once

#include "core/api.h"

struct RunOptions {
    int frames = 0;                    // > 0: end the run after this many frames of the program
    int trace = -1;                    // >= 0: trace level replacing the one the image implies
    bool exact = false;                // every slice interpreted word by word, nothing fused
    const char *screenshot = nullptr;  // PNG written from the last presented frame
    const char *renderer = nullptr;    // "software", "opengl", "opengles2" or "auto"; none: the setting
    bool capture_frames = false;       // copy every presented picture (frame hashes)
    bool synchronous_loads = false;    // background loads finish before bgload returns
    bool output_failed = false;        // an output asked for on the command line was not written:
                                       // a run that would end with status 0 ends with 1
    bool screenshot_settled = false;   // the screen wrote the screenshot or logged why not
    // Called after the handler hooks of every frame (the first, which runs
    // before any instance, included) with the number of such frames so far;
    // `limit` when the frame limit ends the run now. must_exit is set when a
    // hook or a stop signal ends it; the call may end the run by setting it.
    void (*frame_end)(int frame, bool limit) = nullptr;
};

ORV_API extern RunOptions run_options;
