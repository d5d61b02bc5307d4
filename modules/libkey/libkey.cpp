/*
 * Binds the keyboard layer to the program's key globals through a fixup table, and passes module
 * start and end on to it.
 */
#include "modules/libkey/libkey.h"

#include "input/keyboard.h"
#include "modules/modules.h"

// Pairs each index with the global's name, so a new variable needs both here.
#define LIBKEY_GLOBALS(X)                      \
    X(KEY_VAR_SHIFT_STATUS, "shift_status")    \
    X(KEY_VAR_ASCII, "ascii")                  \
    X(KEY_VAR_SCAN_CODE, "scan_code")
ORV_FIXUP_TABLE(libkey_globals_fixup, LIBKEY_GLOBALS, KEY_VAR_COUNT)

HandlerHook libkey_handler_hooks[] = {
    {4900, key_handler},
    {0, nullptr},
};

void libkey_module_initialize(void) {
    // Set before key_init so that the table is already in place when the keyboard layer starts.
    key_vars.rows = libkey_globals_fixup;
    key_init();
}

void libkey_module_finalize(void) { key_shutdown(); }
