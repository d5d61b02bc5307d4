// mod_draw: single pixels of the background or of any graph.
#pragma once

#include "core/sysproc.h"

int moddraw_put_pixel(Instance *caller, int *params);
int moddraw_get_pixel(Instance *caller, int *params);
int moddraw_map_get_pixel(Instance *caller, int *params);
int moddraw_map_put_pixel(Instance *caller, int *params);
