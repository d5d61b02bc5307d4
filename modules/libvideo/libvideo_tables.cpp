// Definition tables of libvideo: video mode and window.
#include "core/dcb.h"
#include "modules/modules.h"

const char *libvideo_module_dependencies[] = {"libgrbase", nullptr};

// The non-zero mode values are separate bits, so they can be combined in graph_mode:
// MODE_FULLSCREEN | MODE_WAITVSYNC is 512 + 16384 = 16896. The BITS and BPP names are aliases, as
// are MODE_WAITVSYNC and WAITVSYNC.
const ConstantDef libvideo_constants_def[] = {
    {"MODE_WINDOW", TYPE_DWORD, 0},
    {"MODE_FULLSCREEN", TYPE_DWORD, 512},
    {"MODE_WAITVSYNC", TYPE_DWORD, 16384},
    {"WAITVSYNC", TYPE_DWORD, 16384},
    {"MODE_8BITS", TYPE_DWORD, 8},
    {"MODE_8BPP", TYPE_DWORD, 8},
    {"MODE_16BITS", TYPE_DWORD, 16},
    {"MODE_16BPP", TYPE_DWORD, 16},
    {"MODE_32BITS", TYPE_DWORD, 32},
    {"MODE_32BPP", TYPE_DWORD, 32},
    {"MODE_MODAL", TYPE_DWORD, 4096},
    {"MODE_FRAMELESS", TYPE_DWORD, 8192},
    {"SCALE_NONE", TYPE_DWORD, 0},
    {"SRA_STRETCH", TYPE_DWORD, 0},
    {"SRA_PRESERVE", TYPE_DWORD, 1},
    {"SCALE_NEAREST", TYPE_BYTE, 0},
    {"SCALE_LINEAR", TYPE_BYTE, 1},
    {"SCALE_ANISOTROPIC", TYPE_BYTE, 2},
    {nullptr, 0, 0},
};

const char libvideo_types_def[] = "";

// scale_resolution starts at -1, meaning no scaling. scale_quality is a BYTE, like the constants
// meant for it, and starts at 1, which is SCALE_LINEAR.
const char libvideo_globals_def[] =
    "INT graph_mode = 0;\n"
    "INT full_screen = 0;\n"
    "INT scale_resolution = -1;\n"
    "INT scale_resolution_aspectratio = 0;\n"
    "BYTE scale_quality = 1;\n";

const char libvideo_locals_def[] = "";

const ExportedFunction libvideo_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

// Only an end row: the bound names are all globals, listed in libvideo.cpp.
DlVarFixup libvideo_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
