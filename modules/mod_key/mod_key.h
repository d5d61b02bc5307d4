// mod_key: KEY(code), 1 while a key of that code is held, else 0.
#pragma once

#include "core/sysproc.h"

int modkey_key(Instance *caller, int *params);
