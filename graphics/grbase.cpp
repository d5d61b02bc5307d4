/*
 * Starts the graphics core in order, formats before palette and library, and shuts the libraries
 * down.
 */
#include "graphics/grbase.h"

#include "graphics/grlib.h"
#include "graphics/palette.h"
#include "graphics/pixel_format.h"

void gr_core_init() {
    gr_formats_init();
    pal_refresh(nullptr);
    grlib_init();
}

void gr_core_finalize() { grlib_shutdown(); }
