// The render pass of a frame (see render_pass.cpp). Called by the frame
// hook between locking the screen and presenting it.
#pragma once

struct Graph;

// Asks every render object for its state, clears the screen, draws the
// background and every ready object, far to near.
void gr_render_pass(void);
// The same; the screen graph and the restore and dump types change
// nothing: every frame is drawn in full.
void gr_draw_screen(Graph *screen, int restore_type, int dump_type);
