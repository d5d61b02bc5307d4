// The composition of bench_blit done with pixman: OVER of a 32 x 32
// a8r8g8b8 image onto a 640 x 480 one at the same positions. Prints
// composites per second.
//
//   bench_pixman [blits]   (default 2000000)
#include <pixman.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char **argv) {
    const long n = argc > 1 ? atol(argv[1]) : 2000000;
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
    auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < n; i++) {
        int x = (int)(i * 37 % 600), y = (int)(i * 53 % 440);
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dest, 0, 0, 0, 0, x, y, 32, 32);
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("pixman OVER 32x32 a8r8g8b8 onto 640x480: %.0f blits/s (%.1f ns/pixel)\n", n / s, s * 1e9 / (n * 1024.0));
    pixman_image_unref(src);
    pixman_image_unref(dest);
    return 0;
}
