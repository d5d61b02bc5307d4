// mod_gamecontroller: the program's game-controller functions.
#pragma once

struct Instance;

int modgamecontroller_num(Instance *caller, int *params);
int modgamecontroller_open(Instance *caller, int *params);
int modgamecontroller_close(Instance *caller, int *params);
int modgamecontroller_getbutton(Instance *caller, int *params);
int modgamecontroller_getaxis(Instance *caller, int *params);
int modgamecontroller_getname(Instance *caller, int *params);
int modgamecontroller_rumble(Instance *caller, int *params);

// Module entries: open and close SDL's game-controller subsystem.
void mod_gamecontroller_module_initialize(void);
void mod_gamecontroller_module_finalize(void);
