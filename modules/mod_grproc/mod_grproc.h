// mod_grproc: movement along angles, angle and distance between processes,
// control points in screen terms and the three collision tests.
#pragma once

struct Instance;

int modgrproc_advance(Instance *caller, int *params);          // ADVANCE "I"
int modgrproc_xadvance(Instance *caller, int *params);         // XADVANCE "II"
int modgrproc_get_angle(Instance *caller, int *params);        // GET_ANGLE "I"
int modgrproc_get_dist(Instance *caller, int *params);         // GET_DIST "I"
int modgrproc_get_real_point(Instance *caller, int *params);   // GET_REAL_POINT "IPP"
int modgrproc_collision(Instance *caller, int *params);        // COLLISION "I"
int modgrproc_collision_box(Instance *caller, int *params);    // COLLISION_BOX "I"
int modgrproc_collision_circle(Instance *caller, int *params); // COLLISION_CIRCLE "I"

// Clears the caller's scan state before each of its slices.
void mod_grproc_process_exec_hook(Instance *instance);
// Frees the scratch graph of the mouse pixel test.
void mod_grproc_finalize(void);
