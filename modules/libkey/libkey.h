// libkey's binding: the key handler's program globals and the module entries.
#pragma once

#include "core/sysproc.h"

void libkey_module_initialize(void);
void libkey_module_finalize(void);
extern HandlerHook libkey_handler_hooks[];
