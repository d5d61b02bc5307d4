// mod_screen: regions, drawing into the background, screen capture.
#pragma once

// Declares the module's native functions, which share one shape: the calling instance, an array of
// parameter words and an int result. The forward declaration is enough because only pointers are
// used.
struct Instance;

int modscreen_region_define(Instance *caller, int *params);
int modscreen_region_out(Instance *caller, int *params);
int modscreen_put(Instance *caller, int *params);
int modscreen_xput(Instance *caller, int *params);
int modscreen_screen_put(Instance *caller, int *params);
int modscreen_screen_clear(Instance *caller, int *params);
int modscreen_screen_get(Instance *caller, int *params);
