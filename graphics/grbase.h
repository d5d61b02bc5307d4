// Start and end of the graphics core: the standard pixel formats, the
// screen format and the system library. Called by the graphics core
// module's initialiser and finaliser.
#pragma once

// Creates the three standard formats, a 32-bit screen format when there is
// none, the default colour equivalences and the system library.
void gr_core_init();
// Destroys every library and the system library (and their graphs).
// Palettes, formats and the background and screen graphs stay with their owners.
void gr_core_finalize();
