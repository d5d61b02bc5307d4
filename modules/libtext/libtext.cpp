/*
 * Gives the text code access to text_z and text_flags by handing it their table at initialisation.
 */
#include "modules/libtext/libtext.h"

#include "assets/text.h"
#include "modules/modules.h"

#define LIBTEXT_GLOBALS(X) \
    X(TEXT_VAR_Z, "text_z") \
    X(TEXT_VAR_FLAGS, "text_flags")
ORV_FIXUP_TABLE(libtext_globals_fixup, LIBTEXT_GLOBALS, TEXT_VAR_COUNT)

void libtext_module_initialize(void) { text_vars.rows = libtext_globals_fixup; }
