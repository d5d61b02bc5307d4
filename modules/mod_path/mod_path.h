// mod_path: the native functions scripts call for path finding.
#pragma once

struct Instance;

int modpath_find(Instance *caller, int *params);    // PATH_FIND "IIIIIII"
int modpath_getxy(Instance *caller, int *params);   // PATH_GETXY "PP"
int modpath_wall(Instance *caller, int *params);    // PATH_WALL "I"
void modpath_finalize(void);
