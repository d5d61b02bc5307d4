// libfont: starts FreeType and loads the system font as font 0.
#pragma once

void libfont_module_initialize(void);
