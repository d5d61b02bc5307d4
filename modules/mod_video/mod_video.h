// mod_video: the program's video mode and frame rate functions.
#pragma once

struct Instance;

int modvideo_set_mode(Instance *caller, int *params);        // (width, height)
int modvideo_set_mode_depth(Instance *caller, int *params);  // (width, height, mode)
int modvideo_set_fps(Instance *caller, int *params);         // (fps, skip)
int modvideo_get_modes(Instance *caller, int *params);       // (depth, flags)
int modvideo_mode_is_ok(Instance *caller, int *params);      // (width, height, depth, flags)
