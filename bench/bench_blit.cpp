// Alpha blit of a 32 x 32 ARGB graph with per-pixel alpha (and transparent
// pixels) into a 640 x 480 32-bit graph, the software path MAP_XPUT and
// MAP_XPUTNP reach: unscaled (gr_blit), scaled to 150 % or turned by 30
// degrees (gr_rotated_blit). Prints blits per second; bench_pixman runs the
// same compositions with pixman.
//
//   bench_blit [plain|scaled|rotated [blits]]   (default plain, 2000000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "graphics/bitmap.h"
#include "graphics/blit.h"
#include "graphics/grbase.h"

int main(int argc, char **argv) {
    const char *mode = argc > 1 ? argv[1] : "plain";
    const long n = argc > 2 ? atol(argv[2]) : 2000000;
    const int angle = !strcmp(mode, "rotated") ? 30000 : 0, size = !strcmp(mode, "scaled") ? 150 : 100;
    gr_core_init();
    Graph *dest = bitmap_new(0, 640, 480, 32), *src = bitmap_new(0, 32, 32, 32);
    if (!dest || !src) return 1;
    std::mt19937 rng(1);
    for (uint32_t y = 0; y < 480; y++)
        for (uint32_t x = 0; x < 640; x++) ((uint32_t *)((uint8_t *)dest->data + y * dest->pitch))[x] = 0xff000000u | rng();
    for (uint32_t y = 0; y < 32; y++)
        for (uint32_t x = 0; x < 32; x++)
            ((uint32_t *)((uint8_t *)src->data + y * src->pitch))[x] = (x + y) % 7 == 0 ? 0 : rng();
    src->modified = GRAPH_PIXELS_WRITTEN;
    auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < n; i++) {
        int x = 16 + (int)(i * 37 % 600), y = 16 + (int)(i * 53 % 440);
        if (angle || size != 100) gr_rotated_blit(dest, nullptr, x, y, 0, angle, size, size, 255, 255, 255, src);
        else gr_blit(dest, nullptr, x, y, 0, 255, 255, 255, src);
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("engine %s 32x32 ARGB alpha onto 640x480: %.0f blits/s\n", mode, n / s);
    bitmap_destroy(src);
    bitmap_destroy(dest);
    gr_core_finalize();
    return 0;
}
