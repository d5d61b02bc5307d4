// Definition tables of libgrbase: the graphics core (graphs, libraries, palettes, pixel formats).
#include "modules/modules.h"

const char *libgrbase_module_dependencies[] = {nullptr};

const ConstantDef libgrbase_constants_def[] = {
    {nullptr, 0, 0},
};

const char libgrbase_types_def[] = "";

// The default of 16 applies until the program assigns another value. The type matters:
// libgrbase_module_initialize binds the global only if its size is 4 bytes.
const char libgrbase_globals_def[] =
    "INT alpha_steps = 16;    // translucency levels of 8- and 16-bit destinations\n";

const char libgrbase_locals_def[] = "";

const ExportedFunction libgrbase_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

// Keep alpha_steps in row 0, since libgrbase_module_initialize reads it by index and not by name;
// add new rows between it and the ending row.
DlVarFixup libgrbase_globals_fixup[] = {
    {"alpha_steps", 0, -1, -1},
    {nullptr, 0, -1, -1},
};

DlVarFixup libgrbase_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
