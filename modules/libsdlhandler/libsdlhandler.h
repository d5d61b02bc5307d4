// libsdlhandler's binding: the event pump's hooks.
#pragma once

#include "core/sysproc.h"

extern HandlerHook libsdlhandler_handler_hooks[];   // 5000 pump, 4600 unclaimed quit
