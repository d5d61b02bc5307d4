// Module registry and system functions.
//
// Every native function programs call lives in one of the modules listed in
// `symbol_list` (declarations for the toolchain) and `symbol_list_runtime`
// (what the run-time binds and calls), both indexed alike. sysproc_init()
// fake-loads each module the image imports, binds its fixups, registers its
// functions, matches them to the image's call codes and runs initialisers.
#pragma once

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

extern const ModuleRecord symbol_list[];        // ended by a null name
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

// Growable hook lists (grown by 5 entries).
#define ORV_HOOK_LIST(type, name) \
    extern type *name##_list;     \
    extern int name##_count;      \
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

void sysproc_init(void);
int sysproc_add(const char *name, const char *paramtypes, int type, SysFunc f);
int sysproc_add_tab(const ExportedFunction *table);
void sysprocs_fixup(void);
SysProc *sysproc_get(int code);
const char *sysproc_name(int code);
int compare_priority(const void *a, const void *b);

// Binds one fixup against descriptors (exposed for tests and the toolchain).
struct VarDesc;
void sysproc_bind_fixup(DlVarFixup *fixup, VarDesc *vars, int count, int base);

// Index of a module in symbol_list by its plain name (e.g. "mod_say"), or -1.
int module_find(const char *name);
