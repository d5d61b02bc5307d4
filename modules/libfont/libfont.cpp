// libfont's initialisation: FreeType and the system font (font 0).
#include "modules/libfont/libfont.h"

#include "assets/font.h"

void libfont_module_initialize(void) { gr_font_init(); }
