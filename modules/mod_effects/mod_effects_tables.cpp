// Definition tables of mod_effects: pixel effects.
#include "core/dcb.h"
#include "modules/mod_effects/mod_effects.h"
#include "modules/modules.h"

// Describes mod_effects as tables: its dependency, the named modes for blur and grey scale, and
// the four callable functions.
const char *mod_effects_module_dependencies[] = {"libgrbase", nullptr};

// The natives cast the mode to uint8_t, so GSCALE_OFF, -1 here, reaches the effect as 255.
const ConstantDef mod_effects_constants_def[] = {
    {"BLUR_NORMAL", TYPE_INT, 0},
    {"BLUR_3x3", TYPE_INT, 1},
    {"BLUR_5x5", TYPE_INT, 2},
    {"BLUR_5x5_MAP", TYPE_INT, 3},
    {"GSCALE_RGB", TYPE_INT, 0},
    {"GSCALE_R", TYPE_INT, 1},
    {"GSCALE_G", TYPE_INT, 2},
    {"GSCALE_B", TYPE_INT, 3},
    {"GSCALE_RG", TYPE_INT, 4},
    {"GSCALE_RB", TYPE_INT, 5},
    {"GSCALE_GB", TYPE_INT, 6},
    {"GSCALE_OFF", TYPE_INT, -1},
    {nullptr, 0, 0},
};

const char mod_effects_types_def[] = "";

const char mod_effects_globals_def[] = "";

const char mod_effects_locals_def[] = "";

// The F parameters of RGBSCALE arrive as the bits of a float in an int, which the native turns
// back with float_from_bits.
const ExportedFunction mod_effects_exported_functions[] = {
    {"GRAYSCALE", "IIB", TYPE_INT, modeffects_grayscale},
    {"RGBSCALE", "IIFFF", TYPE_INT, modeffects_rgbscale},
    {"BLUR", "IIB", TYPE_INT, modeffects_blur},
    {"FILTER", "IIP", TYPE_INT, modeffects_filter},
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_effects_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_effects_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
