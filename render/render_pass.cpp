// The render pass: the whole picture of a frame, drawn into the renderer.
//
// Every object is asked for its state once per pass (and moved when its z
// changed), the target is cleared, the background graph is drawn opaque at
// (0, 0), then every ready object from the largest z to the smallest. The
// whole frame is drawn every time; nothing depends on what changed.
#include "render/render_pass.h"

#include <cstdint>

#include "graphics/blit.h"
#include "graphics/grlib.h"
#include "render/render_object.h"
#include "render/screen_lock.h"

namespace {
uint32_t pass_number = 0;
}

void gr_render_pass(void) {
    // Pass 0 is what new objects carry: it is never used, so each is asked.
    if (++pass_number == 0) pass_number = 1;
    gr_render_objects_info(pass_number);
    gr_screen_begin_pass();
    if (background) gr_blit(nullptr, nullptr, 0, 0, B_NOCOLORKEY, 255, 255, 255, background);
    gr_render_objects_draw();
}

void gr_draw_screen(Graph *, int, int) { gr_render_pass(); }
