// mod_proc: process control. Programs send signals to instances (one, every
// instance of a type, whole family trees, or everything), choose which
// signals an instance ignores, scan instances, ask for their status, kill
// every other instance and end the program.
//
// Everything works on the instance records and on seven local words bound
// by name through mod_proc_locals_fixup (in this order): "id",
// "reserved.process_type", "reserved.status", "mod_proc_reserved.id_scan",
// "mod_proc_reserved.type_scan", "mod_proc_reserved.context",
// "mod_proc_reserved.signal_action". While a module word is unbound its
// value reads as 0 and writes to it are dropped; the three reserved words
// fall back to their fixed places.
//
// An instance counts as alive when its status without the waiting bit is
// 2 (running), 3 (asleep) or 4 (frozen). No function here creates or
// destroys instances: killed instances finish when the scheduler runs them.
#pragma once

#include "core/sysproc.h"

// Signals (tree variants are the base signal + 100, forced ones + 50).
enum {
    MODPROC_S_KILL = 0,
    MODPROC_S_WAKEUP = 1,
    MODPROC_S_SLEEP = 2,
    MODPROC_S_FREEZE = 3,
    MODPROC_S_FORCE = 50,
    MODPROC_S_TREE = 100,
    MODPROC_S_DFL = 0,
    MODPROC_S_IGN = 1,
    MODPROC_ALL_PROCESS = 0,
};

int modproc_get_id(Instance *caller, int *params);
int modproc_get_status(Instance *caller, int *params);
int modproc_signal(Instance *caller, int *params);
int modproc_signal_action(Instance *caller, int *params);
int modproc_signal_action3(Instance *caller, int *params);
int modproc_let_me_alone(Instance *caller, int *params);
int modproc_exit(Instance *caller, int *params);
int modproc_exit_1(Instance *caller, int *params);
int modproc_exit_0(Instance *caller, int *params);
int modproc_running(Instance *caller, int *params);

// Sends `signal` to `target` (0 every other instance, a type, or an id) on
// behalf of `caller`; answers what SIGNAL answers.
int modproc_send_signal(Instance *caller, int target, int signal);

// Process-exec hook: clears the instance's scan state (type_scan, id_scan,
// context) before each slice, so GET_ID scans restart every frame.
void modproc_process_exec_hook(Instance *r);

extern DlVarFixup mod_proc_locals_fixup[];
extern const ExportedFunction mod_proc_exported_functions[];
