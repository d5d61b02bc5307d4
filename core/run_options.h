// Options of the desktop front end that the engine honours.
#pragma once

struct RunOptions {
    int frames = 0;                    // > 0: end the run after this many frames of the program
    int trace = -1;                    // >= 0: trace level replacing the one the image implies
    const char *screenshot = nullptr;  // PNG written from the last presented frame
    const char *renderer = nullptr;    // "software", "opengl", "opengles2" or "auto"; none: the setting
};

extern RunOptions run_options;
