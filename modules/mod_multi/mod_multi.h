// mod_multi native functions: the touch records for scripts.
#pragma once

#include "core/sysproc.h"

// MULTI_NUMPOINTERS(): fingers on the touch device.
int modmulti_numpointers(Instance *caller, int *params);
// MULTI_INFO(index, name): the record's x, y, pressure or active flag,
// chosen by the name's prefix in any case; -1 for an index outside 0..9
// or an unknown name. The name string is always released.
int modmulti_info(Instance *caller, int *params);

// Module entries: the finger events' handler (5500) and the initialiser.
void mod_multi_module_initialize(void);
extern HandlerHook mod_multi_handler_hooks[];
