// libgrbase: the graphics core's module entry.
#pragma once

// Binds the program's `alpha_steps` and creates the pixel formats, the
// system palette and the system graphic library.
void libgrbase_module_initialize(void);
