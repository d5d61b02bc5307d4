// Definition tables of mod_theora: video playback.
#include "modules/modules.h"

const char *mod_theora_module_dependencies[] = {"libgrbase", "libvideo", nullptr};

const ConstantDef mod_theora_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_theora_types_def[] = "";

const char mod_theora_globals_def[] = "";

const char mod_theora_locals_def[] = "";

const ExportedFunction mod_theora_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_theora_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_theora_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
