/*
 * Connects the scroll code to the program's variables by handing it two name tables, one for the
 * scroll structures and one for the instance locals.
 */
#include "modules/libscroll/libscroll.h"

#include "modules/modules.h"
#include "render/scroll.h"

// The whole scroll array is bound under one name; its members get no rows of their own.
#define LIBSCROLL_GLOBALS(X) \
    X(SCROLL_VAR_STRUCTS, "scroll")
ORV_FIXUP_TABLE(libscroll_globals_fixup, LIBSCROLL_GLOBALS, SCROLL_GLOBAL_COUNT)

#define LIBSCROLL_LOCALS(X) \
    X(SL_CTYPE, "ctype") \
    X(SL_CNUMBER, "cnumber") \
    X(SL_ID, "id") \
    X(SL_STATUS, "reserved.status") \
    X(SL_X, "x") \
    X(SL_Y, "y") \
    X(SL_Z, "z") \
    X(SL_RESOLUTION, "resolution")
ORV_FIXUP_TABLE(libscroll_locals_fixup, LIBSCROLL_LOCALS, SL_COUNT)

void libscroll_module_initialize(void) {
    scroll_globals.rows = libscroll_globals_fixup;
    scroll_locals.rows = libscroll_locals_fixup;
}
