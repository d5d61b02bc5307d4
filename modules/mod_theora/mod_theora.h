// mod_theora: Ogg Theora video with Vorbis sound played into a graph
// (the engine is media/video_playback.h).
#pragma once

#include "core/sysproc.h"

// VIDEO_PLAY(path): the code of the graph showing the video, or -1. The
// path string is always released.
int modtheora_video_play(Instance *caller, int *params);
// VIDEO_STOP(): stops playback and destroys its graph; 0.
int modtheora_video_stop(Instance *caller, int *params);
// VIDEO_PAUSE(): 0; playback goes on.
int modtheora_video_pause(Instance *caller, int *params);
// VIDEO_IS_PLAYING(): 1 from a successful VIDEO_PLAY until VIDEO_STOP.
int modtheora_video_is_playing(Instance *caller, int *params);
// VIDEO_SET_VOLUME(v): the sound's gain v / 255; 0, or -1 on an OpenAL error.
int modtheora_video_set_volume(Instance *caller, int *params);

// Module start opens the OpenAL device; module end stops playback and
// closes it. Handler hook (priority 3000): shows the frame that is due and
// feeds the sound.
void mod_theora_module_initialize(void);
void mod_theora_module_finalize(void);
extern HandlerHook mod_theora_handler_hooks[];
