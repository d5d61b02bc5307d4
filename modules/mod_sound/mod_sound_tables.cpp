// Definition tables of mod_sound: sound effects and music.
#include "core/dcb.h"
#include "modules/modules.h"

const char *mod_sound_module_dependencies[] = {nullptr};

const ConstantDef mod_sound_constants_def[] = {
    {"MODE_MONO", TYPE_INT, 0},
    {"MODE_STEREO", TYPE_INT, 1},
    {"ALL_SOUND", TYPE_INT, -1},
    {nullptr, 0, 0},
};

const char mod_sound_types_def[] = "";

const char mod_sound_globals_def[] =
    "INT sound_freq = 44100;\n"
    "INT sound_mode = 1;    // MODE_STEREO\n"
    "INT sound_channels = 8;\n";

const char mod_sound_locals_def[] = "";

const ExportedFunction mod_sound_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_sound_globals_fixup[] = {
    {"sound_freq", 0, -1, -1},
    {"sound_mode", 0, -1, -1},
    {"sound_channels", 0, -1, -1},
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_sound_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
