#include "modules/libgrbase/libgrbase.h"

#include "core/vm_mem.h"
#include "graphics/alpha_tables.h"
#include "graphics/grbase.h"
#include "modules/modules.h"

void libgrbase_module_initialize(void) {
    const DlVarFixup &steps = libgrbase_globals_fixup[0];
    if (steps.size == 4 && vm_valid((uint32_t)steps.data, 4))
        alpha_steps = (int *)vm_ptr((uint32_t)steps.data);
    gr_core_init();
}
