// Definition tables of mod_fsock: sockets.
#include "modules/modules.h"

// Supplies the sockets module's definition tables, which declare no dependencies, constants or
// fixups: each array holds only its end row.
const char *mod_fsock_module_dependencies[] = {nullptr};

const ConstantDef mod_fsock_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_fsock_types_def[] = "";

const char mod_fsock_globals_def[] = "";

const char mod_fsock_locals_def[] = "";

DlVarFixup mod_fsock_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_fsock_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
