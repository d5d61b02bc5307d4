// mod_effects: grey scale, tint, blur and filter of a graph.
#pragma once

#include "core/sysproc.h"

int modeffects_grayscale(Instance *caller, int *params);
int modeffects_rgbscale(Instance *caller, int *params);
int modeffects_blur(Instance *caller, int *params);
int modeffects_filter(Instance *caller, int *params);
