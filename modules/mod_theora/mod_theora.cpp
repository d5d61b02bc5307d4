// mod_theora natives and runtime entries (see mod_theora.h).
#include "modules/mod_theora/mod_theora.h"

#include "core/string_pool.h"
#include "media/video_playback.h"
#include "modules/native_args.h"

// Forwards the video functions to the playback engine and ties the sound device to the module's
// lifetime, while the handler hook has the engine's refresh function called during the run.
int modtheora_video_play(Instance *, int *params) {
    const int code = video_play(StringArg(params[0]).text());
    return code;
}

int modtheora_video_stop(Instance *, int *) { return video_stop(); }

int modtheora_video_pause(Instance *, int *) { return 0; }

int modtheora_video_is_playing(Instance *, int *) { return playing_video; }

int modtheora_video_set_volume(Instance *, int *params) { return video_set_volume(params[0]); }

void mod_theora_module_initialize(void) { video_sound_open(); }

void mod_theora_module_finalize(void) {
    // Playback ends first, because it feeds its sound to the device that the next call closes.
    video_stop();
    video_sound_close();
}

HandlerHook mod_theora_handler_hooks[] = {
    {3000, video_refresh},
    {0, nullptr},
};
