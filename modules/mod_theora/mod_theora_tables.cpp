// Definition tables of mod_theora: video playback.
#include "core/dcb.h"
#include "modules/modules.h"
#include "modules/mod_theora/mod_theora.h"

// Registers the video functions with the runtime, along with the libraries the module depends on;
// it defines no constants, types or variables of its own.
const char *mod_theora_module_dependencies[] = {"libgrbase", "libvideo", nullptr};

const ConstantDef mod_theora_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_theora_types_def[] = "";

const char mod_theora_globals_def[] = "";

const char mod_theora_locals_def[] = "";

// Natives with an empty signature leave params unread, as no word is passed for them; the "S" and
// "I" ones read params[0] alone.
const ExportedFunction mod_theora_exported_functions[] = {
    {"VIDEO_PLAY", "S", TYPE_INT, modtheora_video_play},
    {"VIDEO_STOP", "", TYPE_INT, modtheora_video_stop},
    {"VIDEO_PAUSE", "", TYPE_INT, modtheora_video_pause},
    {"VIDEO_IS_PLAYING", "", TYPE_INT, modtheora_video_is_playing},
    {"VIDEO_SET_VOLUME", "I", TYPE_INT, modtheora_video_set_volume},
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_theora_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_theora_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
