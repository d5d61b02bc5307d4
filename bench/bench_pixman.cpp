// The compositions of bench_blit done with pixman: OVER of a 32 x 32
// a8r8g8b8 image onto a 640 x 480 one at the same positions, unscaled,
// scaled to 150 % or turned by 30 degrees about its centre (nearest
// filter, the bounding box composited). Prints composites per second.
//
//   bench_pixman [plain|scaled|rotated [blits]]   (default plain, 2000000)
#include <pixman.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char **argv) {
    const char *mode = argc > 1 ? argv[1] : "plain";
    const long n = argc > 2 ? atol(argv[2]) : 2000000;
    std::vector<uint32_t> dbuf(640 * 480), sbuf(32 * 32);
    std::mt19937 rng(1);
    for (uint32_t &p : dbuf) p = 0xff000000u | rng();
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            uint32_t v = (x + y) % 7 == 0 ? 0 : rng(), a = v >> 24;
            // pixman works on premultiplied colour.
            uint32_t r = ((v >> 16) & 255) * a / 255, g = ((v >> 8) & 255) * a / 255, b = (v & 255) * a / 255;
            sbuf[(size_t)y * 32 + x] = a << 24 | r << 16 | g << 8 | b;
        }
    pixman_image_t *dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, 640, 480, dbuf.data(), 640 * 4);
    pixman_image_t *src = pixman_image_create_bits(PIXMAN_a8r8g8b8, 32, 32, sbuf.data(), 32 * 4);
    if (!dest || !src) return 1;
    // The destination box and the transform from its pixels to the source's.
    int box = 32;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    if (!strcmp(mode, "scaled")) {
        box = 48;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(32.0 / 48), pixman_double_to_fixed(32.0 / 48));
    } else if (!strcmp(mode, "rotated")) {
        const double a = 30 * M_PI / 180, c = cos(a), s = sin(a);
        box = (int)ceil(32 * (c + s));
        // box centre -> rotate -> source centre
        pixman_transform_init_translate(&t, pixman_double_to_fixed(-box / 2.0), pixman_double_to_fixed(-box / 2.0));
        pixman_transform_t r;
        pixman_transform_init_rotate(&r, pixman_double_to_fixed(c), pixman_double_to_fixed(s));
        pixman_transform_multiply(&t, &r, &t);
        pixman_transform_t back;
        pixman_transform_init_translate(&back, pixman_int_to_fixed(16), pixman_int_to_fixed(16));
        pixman_transform_multiply(&t, &back, &t);
    }
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < n; i++) {
        int x = 16 + (int)(i * 37 % 600) - box / 2, y = 16 + (int)(i * 53 % 440) - box / 2;
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dest, 0, 0, 0, 0, x, y, box, box);
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("pixman %s 32x32 a8r8g8b8 OVER onto 640x480: %.0f blits/s\n", mode, n / s);
    pixman_image_unref(src);
    pixman_image_unref(dest);
    return 0;
}
