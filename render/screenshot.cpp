// Screenshots (see screenshot.h). PNG output goes through libpng's
// simplified API, which keeps its error recovery inside libpng.
#include "render/screenshot.h"

#include <SDL.h>
#include <png.h>

#include <vector>

#include "core/run_options.h"

namespace {

// Keeps a copy of the renderer's picture in memory and writes the last copy out as a PNG on
// request. Each successful capture replaces the shared buffer and its size together;
// screenshot_write_pending hands that buffer to the PNG writer once, and screenshot_pixels lends
// it to callers. The outcome is reported through flags in run_options.
std::vector<uint32_t> shot;   // last captured picture, ARGB8888, tightly packed
int shot_w, shot_h;
bool written;

}  // namespace

void screenshot_capture(SDL_Renderer *renderer) {
    if ((!run_options.screenshot && !run_options.capture_frames) || !renderer) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return;
    std::vector<uint32_t> pixels((size_t)w * h, 0);
    // The whole output: the viewport's pixels land at their place in it.
    SDL_Rect all = {0, 0, w, h};
    if (SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Could not read the frame for the screenshot (%s)",
                     SDL_GetError());
        return;
    }
    // Swapped in only after a successful read, so a failed one leaves the previous picture and its
    // matching size in place.
    shot.swap(pixels);
    shot_w = w;
    shot_h = h;
}

bool screenshot_write_png(const char *path, const uint32_t *pixels, int width, int height, int pitch) {
    if (!path || !pixels || width <= 0 || height <= 0) return false;
    std::vector<uint8_t> rgb((size_t)width * height * 3);
    for (int y = 0; y < height; y++) {
        // Pitch counts bytes, so the row is found through a byte pointer; padding at the end of a
        // row is left out of the RGB copy.
        const uint32_t *row = (const uint32_t *)((const uint8_t *)pixels + (size_t)y * pitch);
        uint8_t *out = &rgb[(size_t)y * width * 3];
        for (int x = 0; x < width; x++, out += 3) {
            // The alpha byte is dropped: 0xFF102030 becomes the bytes 10 20 30 in hex.
            out[0] = (uint8_t)(row[x] >> 16);
            out[1] = (uint8_t)(row[x] >> 8);
            out[2] = (uint8_t)row[x];
        }
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)width;
    image.height = (png_uint_32)height;
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&image, path, 0, rgb.data(), width * 3, nullptr)) return true;
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Could not write the screenshot %s (%s)", path, image.message);
    return false;
}

void screenshot_write_pending(void) {
    if (!run_options.screenshot || written) return;
    // Set before the attempt, so a failed write is not tried again until screenshot_reset.
    written = true;
    run_options.screenshot_settled = true;
    if (shot.empty()) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "No frame was presented: screenshot %s not written",
                     run_options.screenshot);
        run_options.output_failed = true;
        return;
    }
    if (screenshot_write_png(run_options.screenshot, shot.data(), shot_w, shot_h, shot_w * 4))
        SDL_Log("Screenshot written to %s", run_options.screenshot);
    else
        run_options.output_failed = true;
}

// Both out parameters must be non-null. The pointer refers to the live buffer, so the next
// successful capture or a reset invalidates it.
const uint32_t *screenshot_pixels(int *width, int *height) {
    *width = shot_w;
    *height = shot_h;
    return shot.empty() ? nullptr : shot.data();
}

void screenshot_reset(void) {
    shot.clear();
    shot_w = shot_h = 0;
    written = false;
    run_options.screenshot_settled = false;
}
