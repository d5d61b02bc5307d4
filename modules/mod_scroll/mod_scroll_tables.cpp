// Definition tables of mod_scroll: scroll functions.
#include "core/dcb.h"
#include "modules/modules.h"
#include "modules/mod_scroll/mod_scroll.h"

// Binds the scroll function names to their native wrappers and names the library they depend on;
// no variables need binding.
const char *mod_scroll_module_dependencies[] = {"libscroll", nullptr};

const ConstantDef mod_scroll_constants_def[] = {
    {nullptr, 0, 0},
};

const char mod_scroll_types_def[] = "";

const char mod_scroll_globals_def[] = "";

const char mod_scroll_locals_def[] = "";

// The two SCROLL_START rows must keep their letter counts, since modscroll_start_dest reads
// params[6] and params[7], which the six-letter form does not supply.
const ExportedFunction mod_scroll_exported_functions[] = {
    {"SCROLL_START", "IIIIII", TYPE_INT, modscroll_start},
    {"SCROLL_START", "IIIIIIII", TYPE_INT, modscroll_start_dest},
    {"SCROLL_STOP", "I", TYPE_INT, modscroll_stop},
    {"SCROLL_MOVE", "I", TYPE_INT, modscroll_move},
    {nullptr, nullptr, 0, nullptr},
};

DlVarFixup mod_scroll_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_scroll_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
