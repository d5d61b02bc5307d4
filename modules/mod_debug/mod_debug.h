// mod_debug's binding: the console's hot keys and the module entries (the
// console itself is debug/console.h).
#pragma once

struct Instance;

// Initialise connects (only for images with source files) and registers
// ALT+X (exit) and ALT+C (console); finalise closes the connection; the exec
// hook arms the next-process stop.
void mod_debug_module_initialize(void);
void mod_debug_module_finalize(void);
void mod_debug_process_exec_hook(Instance *r);
