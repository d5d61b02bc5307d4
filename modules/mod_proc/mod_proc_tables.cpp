// Definition tables of mod_proc: process control.
#include "core/dcb.h"
#include "modules/modules.h"

// Declares what scripts see of process control and the local words behind it. The locals text
// defines the module's struct, and the fixup list names its fields along with three built-in
// words, which proc_local() then reaches in each instance.
const char *mod_proc_module_dependencies[] = {nullptr};

// Signal values are sums: a base of 0 to 3, plus 50 when forced, plus 100 for a tree, so
// S_FREEZE_TREE_FORCE is 3 + 100 + 50 = 153. A new sum also needs a row in RULES, or the signal is
// dropped.
const ConstantDef mod_proc_constants_def[] = {
    {"S_KILL", TYPE_INT, 0},
    {"S_WAKEUP", TYPE_INT, 1},
    {"S_SLEEP", TYPE_INT, 2},
    {"S_FREEZE", TYPE_INT, 3},
    {"S_FORCE", TYPE_INT, 50},
    {"S_TREE", TYPE_INT, 100},
    {"S_KILL_TREE", TYPE_INT, 100},
    {"S_WAKEUP_TREE", TYPE_INT, 101},
    {"S_SLEEP_TREE", TYPE_INT, 102},
    {"S_FREEZE_TREE", TYPE_INT, 103},
    {"S_KILL_FORCE", TYPE_INT, 50},
    {"S_WAKEUP_FORCE", TYPE_INT, 51},
    {"S_SLEEP_FORCE", TYPE_INT, 52},
    {"S_FREEZE_FORCE", TYPE_INT, 53},
    {"S_KILL_TREE_FORCE", TYPE_INT, 150},
    {"S_WAKEUP_TREE_FORCE", TYPE_INT, 151},
    {"S_SLEEP_TREE_FORCE", TYPE_INT, 152},
    {"S_FREEZE_TREE_FORCE", TYPE_INT, 153},
    {"S_DFL", TYPE_INT, 0},
    {"S_IGN", TYPE_INT, 1},
    {"ALL_PROCESS", TYPE_INT, 0},
    {nullptr, 0, 0},
};

const char mod_proc_types_def[] = "";

const char mod_proc_globals_def[] = "";

const char mod_proc_locals_def[] =
    "STRUCT mod_proc_reserved\n"
    "    INT type_scan;\n"
    "    INT id_scan;\n"
    "    INT context;\n"
    "    INT signal_action;\n"
    "END\n";

DlVarFixup mod_proc_globals_fixup[] = {
    {nullptr, 0, -1, -1},
};

// Rows must keep the order of ProcLocal, which indexes this array; swapping two would make
// proc_local() return the wrong word.
DlVarFixup mod_proc_locals_fixup[] = {
    {"id", 0, -1, -1},
    {"reserved.process_type", 0, -1, -1},
    {"reserved.status", 0, -1, -1},
    {"mod_proc_reserved.id_scan", 0, -1, -1},
    {"mod_proc_reserved.type_scan", 0, -1, -1},
    {"mod_proc_reserved.context", 0, -1, -1},
    {"mod_proc_reserved.signal_action", 0, -1, -1},
    {nullptr, 0, -1, -1},
};
