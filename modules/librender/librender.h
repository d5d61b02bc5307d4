// librender's binding: the frame globals, the render locals, the frame
// hooks and the module entries.
#pragma once

#include "core/sysproc.h"

void librender_module_initialize(void);
void librender_module_finalize(void);
extern HandlerHook librender_handler_hooks[];   // 9500 wait, 9000 draw
void librender_instance_create_hook(Instance *instance);
void librender_instance_destroy_hook(Instance *instance);
