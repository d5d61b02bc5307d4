// Definition tables of mod_file: file functions.
#include "core/dcb.h"
#include "modules/modules.h"

// Describes mod_file as tables of constants and variables, with no module dependencies.
const char *mod_file_module_dependencies[] = {nullptr};

// The O_ values index open_modes in mod_file.cpp, so both must keep the same order: O_WRITE, 2,
// selects "wb0". modfile_fopen refuses modes outside 0 to 4, and modfile_fseek origins outside 0
// to 2.
const ConstantDef mod_file_constants_def[] = {
    {"O_READ", TYPE_INT, 0},
    {"O_READWRITE", TYPE_INT, 1},
    {"O_RDWR", TYPE_INT, 1},
    {"O_WRITE", TYPE_INT, 2},
    {"O_ZREAD", TYPE_INT, 3},
    {"O_ZWRITE", TYPE_INT, 4},
    {"SEEK_SET", TYPE_INT, 0},
    {"SEEK_CUR", TYPE_INT, 1},
    {"SEEK_END", TYPE_INT, 2},
    {nullptr, 0, 0},
};

const char mod_file_types_def[] = "";

const char mod_file_globals_def[] = "";

const char mod_file_locals_def[] = "";

// The function table is mod_file_exported_functions, defined in modules/mod_file/mod_file.cpp.

DlVarFixup mod_file_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_file_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
