// Definition tables of mod_path: path finding.
#include "core/dcb.h"
#include "modules/mod_path/mod_path.h"
#include "modules/modules.h"

// Declares path finding to scripts: the option constants, and the exported names with their
// parameter codes and native functions, while types and variables stay empty.
const char *mod_path_module_dependencies[] = {"libgrbase", nullptr};

// The options are separate bits, so 3 asks for both: no diagonal steps, and points delivered from
// destination to start.
const ConstantDef mod_path_constants_def[] = {
    {"PF_NODIAG", TYPE_INT, 1},
    {"PF_REVERSE", TYPE_INT, 2},
    {nullptr, 0, 0},
};

const char mod_path_types_def[] = "";

const char mod_path_globals_def[] = "";

const char mod_path_locals_def[] = "";

const ExportedFunction mod_path_exported_functions[] = {
    {"PATH_FIND", "IIIIIII", TYPE_INT, modpath_find},
    {"PATH_GETXY", "PP", TYPE_INT, modpath_getxy},
    {"PATH_WALL", "I", TYPE_INT, modpath_wall},
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_path_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_path_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
