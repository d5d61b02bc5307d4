// Drawing primitives into a 640 x 480 graph of each depth: filled circles of
// radius 40, boxes of 64 x 48 and slanted lines, opaque and at alpha 128.
// Prints nanoseconds per pixel written.
//
//   bench_draw [shapes]   (default 20000)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "assets/draw.h"
#include "graphics/bitmap.h"
#include "graphics/clear.h"
#include "graphics/colour.h"
#include "graphics/grbase.h"

namespace {

struct Shape {
    const char *name;
    double pixels;   // pixels per call
    void (*draw)(Graph *g, long i);
};

const Shape shapes[] = {
    {"fcircle r40", 5025, [](Graph *g, long i) { draw_fcircle(g, nullptr, 50 + (int)(i * 37 % 540), 50 + (int)(i * 53 % 380), 40); }},
    {"box 64x48", 65 * 49, [](Graph *g, long i) { draw_box(g, nullptr, (int)(i * 37 % 570), (int)(i * 53 % 430), 64, 48); }},
    {"line 200x90", 201, [](Graph *g, long i) { draw_line(g, nullptr, (int)(i * 37 % 430), (int)(i * 53 % 380), 200, 90); }},
};

}  // namespace

int main(int argc, char **argv) {
    const long n = argc > 1 ? atol(argv[1]) : 20000;
    gr_core_init();
    for (int depth : {8, 16, 32})
        for (int alpha : {255, 128}) {
            Graph *g = bitmap_new(0, 640, 480, depth);
            if (!g) return 1;
            gr_clear(g);
            gr_setalpha(alpha);
            gr_setcolor(depth == 32 ? 0xff3366ccu : 0x1234);
            for (const Shape &s : shapes) {
                auto t0 = std::chrono::steady_clock::now();
                for (long i = 0; i < n; i++) s.draw(g, i);
                const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                printf("%2d-bit alpha %3d %-12s %.2f ns/pixel\n", depth, alpha, s.name, sec * 1e9 / (n * s.pixels));
            }
            bitmap_destroy(g);
        }
    gr_core_finalize();
    return 0;
}
