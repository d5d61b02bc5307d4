// Reference descriptions of mod_proc (see modules/docs.h).
#include "modules/docs.h"

// Help text for process control: one row per callable form of each function, plus a note on the
// module's reserved local struct. An overloaded name has several rows told apart by their
// parameter codes, matching the export table.
extern const char mod_proc_summary[] = "process control: scanning, signals, exit";

// Where a row takes an id or a type, the value decides: 70000 is looked up as an instance id,
// while 12 walks the instances of that type. Only the EXIT form with a status marks the instances
// killed.
extern const FunctionDoc mod_proc_function_docs[] = {
    {"GET_ID", "I", "process type",
     "the next instance of the type on each call (0 for every type), 0 when there is no more",
     "0 for an unknown type"},
    {"GET_STATUS", "I", "id",
     "the status of the instance: 0 finishing, 1 killed, 2 alive, 3 asleep, 4 frozen",
     "0 when no instance has that id"},
    {"SIGNAL", "II", "id or type, signal",
     "sends S_KILL, S_WAKEUP, S_SLEEP, S_FREEZE (or their _TREE forms) to an instance, every instance of a type, or all (0)",
     "0 when the target does not exist"},
    {"SIGNAL_ACTION", "II", "signal, action",
     "S_IGN makes the calling instance ignore the signal, S_DFL restores it; 1",
     "other signals or actions change nothing"},
    {"SIGNAL_ACTION", "III", "target, signal, action",
     "the same for an instance, every instance of a type or all (0)",
     "0 for a type or all, 1 for an existing instance"},
    {"LET_ME_ALONE", "", "",
     "kills every other instance; 1",
     ""},
    {"EXIT", "SI", "message, status",
     "kills every instance, logs the message and ends the program with the status after the frame",
     ""},
    {"EXIT", "S", "message",
     "logs the message and ends the program with status 0",
     ""},
    {"EXIT", "", "",
     "ends the program with status 0",
     ""},
    {"EXISTS", "I", "id or type",
     "1 when the instance (or an instance of the type) is alive",
     "0 when there is none"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The exec hook zeroes the three scan words before every slice, but leaves signal_action alone, so
// ignored signals stay ignored across frames.
extern const VariableDoc mod_proc_variable_docs[] = {
    {"MOD_PROC_RESERVED", "state of GET_ID scans and signal actions; not for programs"},
    {nullptr, nullptr},
};
