// mod_draw: primitives drawn at once into the chosen graph, or made into
// persistent screen drawings when no graph is chosen.
#pragma once

#include "core/sysproc.h"

int moddraw_drawing_map(Instance *caller, int *params);
int moddraw_drawing_color(Instance *caller, int *params);
int moddraw_drawing_alpha(Instance *caller, int *params);
int moddraw_drawing_stipple(Instance *caller, int *params);
int moddraw_drawing_z(Instance *caller, int *params);
int moddraw_draw_line(Instance *caller, int *params);
int moddraw_draw_rect(Instance *caller, int *params);
int moddraw_draw_box(Instance *caller, int *params);
int moddraw_draw_circle(Instance *caller, int *params);
int moddraw_draw_fcircle(Instance *caller, int *params);
int moddraw_draw_curve(Instance *caller, int *params);
int moddraw_delete_draw(Instance *caller, int *params);
int moddraw_move_draw(Instance *caller, int *params);

// Back to the start state: no target graph, drawing z -512 (tests).
void moddraw_reset();
