// Definition tables of mod_video: video mode and frame rate functions.
#include "modules/modules.h"

const char *mod_video_module_dependencies[] = {"libgrbase", "libvideo", "librender", nullptr};

const ConstantDef mod_video_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_video_types_def[] = "";

const char mod_video_globals_def[] = "";

const char mod_video_locals_def[] = "";

const ExportedFunction mod_video_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_video_globals_fixup[] = {
    {"graph_mode", 0, -1, -1},
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_video_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
