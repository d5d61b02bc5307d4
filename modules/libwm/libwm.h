// libwm's binding: the window-event globals and the event handler.
#pragma once

#include "core/sysproc.h"

void libwm_module_initialize(void);
extern HandlerHook libwm_handler_hooks[];
