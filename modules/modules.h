// The module definition tables.
//
// Every module of the registry defines the same eight tables, named after
// the module (empty where the module has nothing of that kind):
//   <m>_module_dependencies  null-terminated module names (toolchain data)
//   <m>_constants_def        {name, type code, value}, ended by a null name
//   <m>_types_def            declaration text of named TYPEs
//   <m>_globals_def          declaration text of the module's globals
//   <m>_locals_def           declaration text of the per-instance locals
//   <m>_exported_functions   {name, signature, return type, function}
//   <m>_globals_fixup        global variables the run-time binds by name
//   <m>_locals_fixup         local variables the run-time binds by name
// The declaration texts are read by the assembler, which lays out module
// variables from them; the run-time reads the functions and the fixups.
// Each table is defined once, under that name: in <m>_tables.cpp, or where
// the module's code owns it (its function table beside the functions, its
// fixup tables in its binding), and then <m>_tables.cpp holds no
// placeholder for it.
// ORV_MODULE_LIST gives the modules in registry order.
#pragma once

#include "core/sysproc.h"

#define ORV_MODULE_LIST(X) \
    X(libsdlhandler) \
    X(mod_gamecontroller) \
    X(libjoy) \
    X(mod_joy) \
    X(libgrbase) \
    X(libblit) \
    X(libvideo) \
    X(librender) \
    X(libmouse) \
    X(libfont) \
    X(libtext) \
    X(libscroll) \
    X(libkey) \
    X(libdraw) \
    X(libwm) \
    X(mod_say) \
    X(mod_string) \
    X(mod_math) \
    X(mod_time) \
    X(mod_file) \
    X(mod_sound) \
    X(mod_proc) \
    X(mod_sort) \
    X(mod_timers) \
    X(mod_regex) \
    X(mod_video) \
    X(mod_mouse) \
    X(mod_map) \
    X(mod_dir) \
    X(mod_text) \
    X(mod_rand) \
    X(mod_grproc) \
    X(mod_scroll) \
    X(mod_key) \
    X(mod_draw) \
    X(mod_screen) \
    X(mod_path) \
    X(mod_wm) \
    X(mod_sys) \
    X(mod_mem) \
    X(mod_debug) \
    X(mod_effects) \
    X(mod_multi) \
    X(mod_fsock) \
    X(mod_theora)

#define ORV_DECLARE_MODULE_TABLES(m)                     \
    extern const char *m##_module_dependencies[];        \
    extern const ConstantDef m##_constants_def[];        \
    extern const char m##_types_def[];                   \
    extern const char m##_globals_def[];                 \
    extern const char m##_locals_def[];                  \
    extern const ExportedFunction m##_exported_functions[]; \
    extern DlVarFixup m##_globals_fixup[];               \
    extern DlVarFixup m##_locals_fixup[];
ORV_MODULE_LIST(ORV_DECLARE_MODULE_TABLES)
#undef ORV_DECLARE_MODULE_TABLES

constexpr int ORV_MODULE_COUNT = 45;
