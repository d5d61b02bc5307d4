// mod_video: thin wrappers over the video mode and the frame rate.
#include "modules/mod_video/mod_video.h"

#include <SDL.h>

#include "render/frame.h"
#include "render/video.h"

int modvideo_set_mode(Instance *, int *params) { return gr_set_mode(params[0], params[1]); }

// The mode word replaces graph_mode; a bare depth (1..32) is accepted and
// ignored, with a warning, since the screen is always 32-bit.
int modvideo_set_mode_depth(Instance *, int *params) {
    int mode = params[2];
    libvideo_set_graph_mode(mode);
    if (mode >= 1 && mode <= 32)
        SDL_Log("DEPRECATION WARNING: Setting the bit depth in set_mode is no longer valid\n");
    return gr_set_mode(params[0], params[1]);
}

int modvideo_set_fps(Instance *, int *params) {
    gr_set_fps(params[0], params[1]);
    return params[0];
}

// No list of modes is offered: any size is accepted.
int modvideo_get_modes(Instance *, int *) { return -1; }
int modvideo_mode_is_ok(Instance *, int *) { return 1; }
