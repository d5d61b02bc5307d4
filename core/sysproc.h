// Module registry and system functions.
//
// Every native function programs call lives in one of the modules listed in
// `symbol_list` (declarations for the toolchain) and `symbol_list_runtime`
// (what the run-time binds and calls), both indexed alike. sysproc_init()
// fake-loads each module the image imports, binds its fixups, registers its
// functions, matches them to the image's call codes and runs initialisers.
#pragma once

#include "core/api.h"
#include <cstdint>

struct Instance;

// Native function: params point at the first parameter word (signature order).
typedef int (*SysFunc)(Instance *caller, int *params);
typedef void (*HookFunc)(void);
typedef void (*InstanceHookFunc)(Instance *);

struct ConstantDef {          // ended by a null name
    const char *name;
    int type;                 // base-type code
    int value;
};

struct ExportedFunction {     // ended by a null name
    const char *name;
    const char *paramtypes;   // signature letters, "V++" for typed variables
    int type;                 // return base-type code
    SysFunc func;
};

struct DlVarFixup {           // ended by a null name; filled by the binder
    const char *var;          // path: ident ([n])* (.member)*
    int data;                 // global: VM address; local: byte offset
    int size;                 // element size, -1 unbound
    int elements;             // -1 unbound
};

struct HandlerHook {          // ended by a null function
    int prio;
    HookFunc hook;
};

struct ModuleRecord {
    const char *name;                   // "<module>.fakelib"
    const char **module_dependencies;   // null-terminated names
    const ConstantDef *constants_def;
    const char *types_def;
    const char *globals_def;
    const char *locals_def;
    const ExportedFunction *exported_functions;
};

struct ModuleRuntime {
    DlVarFixup *globals_fixup;
    DlVarFixup *locals_fixup;
    HookFunc module_initialize;
    HookFunc module_finalize;
    InstanceHookFunc instance_create_hook;
    InstanceHookFunc instance_destroy_hook;
    InstanceHookFunc process_exec_hook;
    HandlerHook *handler_hooks;
};

ORV_API extern const ModuleRecord symbol_list[];        // ended by a null name
extern const ModuleRuntime symbol_list_runtime[];

struct SysProc {
    int code;                 // call code, -1 while unmatched
    const char *name;
    const char *paramtypes;
    int type;
    int params;
    SysFunc func;
    int id;                   // identifier code of the name, -1 when absent
};

constexpr int MAX_SYSPROCS = 3072;
extern SysProc sysprocs[MAX_SYSPROCS];

// Growable hook lists (grown by 5 entries). Instance create and destroy
// hooks come in pairs: an instance a CALL runs at once gets its create hooks
// only once it is filed in the instance lists (when it yields or anything
// may look), and one that ends before that gets neither.
#define ORV_HOOK_LIST(type, name)      \
    ORV_INTERNAL extern type *name##_list; \
    ORV_INTERNAL extern int name##_count;  \
    extern int name##_allocated;
ORV_HOOK_LIST(HookFunc, module_initialize)
ORV_HOOK_LIST(HookFunc, module_finalize)
ORV_HOOK_LIST(InstanceHookFunc, instance_create_hook)
ORV_HOOK_LIST(InstanceHookFunc, instance_destroy_hook)
ORV_HOOK_LIST(InstanceHookFunc, instance_pre_execute_hook)
ORV_HOOK_LIST(InstanceHookFunc, instance_pos_execute_hook)
ORV_HOOK_LIST(InstanceHookFunc, process_exec_hook)
ORV_HOOK_LIST(HandlerHook, handler_hook)
#undef ORV_HOOK_LIST

// Fake-loads the image's imports in order (binding fixups, registering
// functions, collecting hooks), matches call codes, orders the handler list
// by descending priority (equal priorities keep registration order) and runs
// the initialisers. An import missing from symbol_list ends the process.
ORV_API void sysproc_init(void);
// Appends one function (code -1); answers its slot, or -1 when the table is
// full (MAX_SYSPROCS - 1 slots used; the refusal is logged).
int sysproc_add(const char *name, const char *paramtypes, int type, SysFunc f);
// Appends a table up to its null name; answers the number appended.
int sysproc_add_tab(const ExportedFunction *table);
// Gives every registered function the call code of the first matching
// reference of the image (-1 when none) and rebuilds the call-code map.
void sysprocs_fixup(void);
// The function under a call code (the slot registered last wins), or null.
SysProc *sysproc_get(int code);
// Identifier name of the image's reference with that call code, or null.
const char *sysproc_name(int code);
// Handler ordering for qsort: the second record's priority minus the first's.
int compare_priority(const void *a, const void *b);

// Binds one fixup against descriptors: `data` becomes base + the variable's
// offset, `elements` the first array count (1 for a non-array) and `size` the
// size of one element; a path that does not resolve leaves data 0, size -1
// and elements -1.
struct VarDesc;
void sysproc_bind_fixup(DlVarFixup *fixup, VarDesc *vars, int count, int base);

// Index of a module in symbol_list by its plain name (e.g. "mod_say"), or -1.
int module_find(const char *name);

// Number of used sysprocs slots (the three built-ins included).
int sysproc_used(void);
// Test support: back to the state before any module registered (the three
// built-ins only, empty hook lists, no call-code map).
void sysproc_reset(void);
// Test support: make sysproc_init() look modules up in these two parallel
// lists instead of symbol_list/symbol_list_runtime (null: the built-in lists).
void sysproc_use_module_tables(const ModuleRecord *list, const ModuleRuntime *runtime);
