// Definition tables of libfont: fonts (no declarations).
#include "modules/modules.h"

// Names the modules this one depends on, ended by null; a new name goes before the null.
const char *libfont_module_dependencies[] = {"libgrbase", "mod_map", nullptr};

const ConstantDef libfont_constants_def[] = {
    {nullptr, 0, 0},
};

const char libfont_types_def[] = "";

const char libfont_globals_def[] = "";

const char libfont_locals_def[] = "";

// No functions are exported, so the table is its ending row; a function added here also needs a
// row in libfont_function_docs.
const ExportedFunction libfont_exported_functions[] = {
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup libfont_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup libfont_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
