// libjoy's binding: the module entries over the joystick layer.
#pragma once

void libjoy_module_initialize(void);
void libjoy_module_finalize(void);
