// mod_map's font and glyph functions (map_fonts.cpp) and the module's
// finalisation, which destroys every font and closes FreeType.
#pragma once

#include "core/sysproc.h"

// Declares the script-callable font functions, which share the caller and int array shape, and the
// teardown, which takes no arguments. The loading and creating functions return a font id, which
// the saving, unloading, TrueType and glyph functions expect in params[0]. The `_bg` forms start
// the same loaders through the background loader.
int modmap_fnt_load(Instance *caller, int *params);
int modmap_fnt_load_bg(Instance *caller, int *params);
int modmap_fnt_unload(Instance *caller, int *params);
int modmap_fnt_save(Instance *caller, int *params);
int modmap_fnt_new(Instance *caller, int *params);
int modmap_fnt_new_charset(Instance *caller, int *params);
int modmap_fnt_new_from_bitmap(Instance *caller, int *params);
int modmap_ttf_load(Instance *caller, int *params);
int modmap_ttf_set_size(Instance *caller, int *params);
int modmap_ttf_get_family(Instance *caller, int *params);
int modmap_ttf_get_style(Instance *caller, int *params);
int modmap_bdf_load(Instance *caller, int *params);
int modmap_bdf_load_bg(Instance *caller, int *params);
int modmap_glyph_get(Instance *caller, int *params);
int modmap_glyph_set(Instance *caller, int *params);

// Font ids obtained earlier are no longer usable once this has run, so it belongs after the last
// font call.
void mod_map_module_finalize(void);
