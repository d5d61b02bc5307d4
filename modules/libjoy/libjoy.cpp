/*
 * Forwards the module's start and end to the joystick layer, keeping no state here.
 */
#include "modules/libjoy/libjoy.h"

#include "input/joystick.h"

void libjoy_module_initialize(void) { joy_init(); }
void libjoy_module_finalize(void) { joy_shutdown(); }
