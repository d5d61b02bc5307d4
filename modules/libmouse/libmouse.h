// libmouse's binding: the members of the `mouse` structure, the pointer and
// the mouse handler.
#pragma once

#include "core/sysproc.h"

void libmouse_module_initialize(void);
extern HandlerHook libmouse_handler_hooks[];
