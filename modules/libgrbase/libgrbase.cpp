/*
 * Connects the program's alpha_steps global to the graphics core, then initialises that core.
 */
#include "modules/libgrbase/libgrbase.h"

#include "core/fixup.h"
#include "graphics/alpha_tables.h"
#include "graphics/grbase.h"
#include "modules/modules.h"

void libgrbase_module_initialize(void) {
    // Relies on alpha_steps being the first row of the fixup table.
    const DlVarFixup &steps = libgrbase_globals_fixup[0];
    // Accepts the global only when it is 4 bytes wide and its address resolves; otherwise
    // alpha_steps keeps the pointer it already had.
    if (const uint8_t *p = steps.size == 4 ? fixup_global_bytes(steps, 4) : nullptr) alpha_steps = p;
    gr_core_init();
}
