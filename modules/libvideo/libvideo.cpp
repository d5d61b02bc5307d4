/*
 * Binds the video-mode globals to the video code and ties that code's start and shutdown to the
 * module's own.
 */
#include "modules/libvideo/libvideo.h"

#include "modules/modules.h"
#include "render/video.h"

#define LIBVIDEO_GLOBALS(X) \
    X(VG_GRAPH_MODE, "graph_mode") \
    X(VG_FULL_SCREEN, "full_screen") \
    X(VG_SCALE_RESOLUTION, "scale_resolution") \
    X(VG_SCALE_ASPECT, "scale_resolution_aspectratio") \
    X(VG_SCALE_QUALITY, "scale_quality")
ORV_FIXUP_TABLE(libvideo_globals_fixup, LIBVIDEO_GLOBALS, VG_COUNT)

void libvideo_module_initialize(void) {
    // Set before gr_video_init(), so that start-up code reading a video setting finds its row.
    video_globals.rows = libvideo_globals_fixup;
    gr_video_init();
}

void libvideo_module_finalize(void) { gr_video_shutdown(); }
