// libvideo's binding: the video-mode globals and the module entries.
#pragma once

void libvideo_module_initialize(void);
void libvideo_module_finalize(void);
