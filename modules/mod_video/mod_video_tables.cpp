// Definition tables of mod_video: video mode and frame rate functions.
#include "core/dcb.h"
#include "modules/modules.h"
#include "modules/mod_video/mod_video.h"

// Connects the program's function names to the modvideo wrappers and names the one global this
// module binds; the other tables are empty.
const char *mod_video_module_dependencies[] = {"libgrbase", "libvideo", "librender", nullptr};

const ConstantDef mod_video_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_video_types_def[] = "";

const char mod_video_globals_def[] = "";

const char mod_video_locals_def[] = "";

// The signature chooses between the two SET_MODE rows: III supplies the third word that
// modvideo_set_mode_depth reads as params[2], which II does not have.
const ExportedFunction mod_video_exported_functions[] = {
    {"SET_MODE", "II", TYPE_INT, modvideo_set_mode},
    {"SET_MODE", "III", TYPE_INT, modvideo_set_mode_depth},
    {"SET_FPS", "II", TYPE_INT, modvideo_set_fps},
    {"GET_MODES", "II", TYPE_POINTER, modvideo_get_modes},
    {"MODE_IS_OK", "IIII", TYPE_INT, modvideo_mode_is_ok},
    {nullptr, nullptr, 0, nullptr},
};

// The -1 entries mark graph_mode as not yet bound.
DlVarFixup mod_video_globals_fixup[] = {
    {"graph_mode", 0, -1, -1},
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_video_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
