// mod_debug's binding: hands the console the locals it reads, connects it
// and registers its hot keys.
#include "modules/mod_debug/mod_debug.h"

#include <SDL.h>

#include "core/dcb.h"
#include "core/instance.h"
#include "debug/console.h"
#include "input/keyboard.h"
#include "modules/modules.h"

// These are the links between instances (father, brother, son) plus identity and status.
#define MOD_DEBUG_LOCALS(X)                    \
    X(DEBUG_LOCAL_ID, "id")                    \
    X(DEBUG_LOCAL_FATHER, "father")            \
    X(DEBUG_LOCAL_BIGBRO, "bigbro")            \
    X(DEBUG_LOCAL_SON, "son")                  \
    X(DEBUG_LOCAL_STATUS, "reserved.status")
ORV_FIXUP_TABLE(mod_debug_locals_fixup, MOD_DEBUG_LOCALS, DEBUG_LOCAL_COUNT)

static int hotkey_exit(SDL_Keysym) {
    // Resets the exit value first, so leaving by hot key does not carry over one set earlier.
    exit_value = 0;
    must_exit = 1;
    return 1;
}

static int hotkey_console(SDL_Keysym) {
    debug_console_activate();
    return 1;
}

void mod_debug_module_initialize(void) {
    debug_locals.rows = mod_debug_locals_fixup;
    // An image without source files gets neither hot keys nor a connection, but the locals table
    // above is set in either case.
    if (dcb.data.source_file_count == 0) return;
    hotkey_add(256, 'x', hotkey_exit);
    hotkey_add(256, 'c', hotkey_console);
    debug_console_connect(debug_console_port(), 500, 1000);
}

// Also reached when initialisation returned before connecting.
void mod_debug_module_finalize(void) { debug_console_close(); }

void mod_debug_process_exec_hook(Instance *) {
    // Turns a pending next-process stop into debug_next when a process executes. Clearing the
    // request makes it work once, so later processes do not stop too.
    if (!debug_next_process) return;
    debug_next = 1;
    debug_next_process = 0;
}
