// Native functions of mod_scroll: thin wrappers over render/scroll.h.
#pragma once

struct Instance;

int modscroll_start(Instance *caller, int *params);
int modscroll_start_dest(Instance *caller, int *params);
int modscroll_stop(Instance *caller, int *params);
int modscroll_move(Instance *caller, int *params);
