// mod_effects natives: unpack the parameters and call the effects engine.
// A missing graph, or one shallower than 16 bits, answers the failure value
// (RGBSCALE -1, the others 0); an unreadable filter record answers 0.
#include "modules/mod_effects/mod_effects.h"

#include <cstdint>
#include <cstring>

#include "assets/effects.h"
#include "core/vm_mem.h"
#include "graphics/grlib.h"
#include "modules/native_args.h"

namespace {

float as_float(int bits) { return float_from_bits(bits); }

}  // namespace

int modeffects_grayscale(Instance *, int *p) {
    return gr_effect_grayscale(bitmap_get(p[0], p[1]), (uint8_t)p[2]) ? 1 : 0;
}

int modeffects_rgbscale(Instance *, int *p) {
    return gr_effect_rgbscale(bitmap_get(p[0], p[1]), as_float(p[2]), as_float(p[3]), as_float(p[4])) ? 1 : -1;
}

int modeffects_blur(Instance *, int *p) {
    return gr_effect_blur(bitmap_get(p[0], p[1]), (uint8_t)p[2]) ? 1 : 0;
}

int modeffects_filter(Instance *, int *p) {
    const void *record = vm_ptr_checked((uint32_t)p[2], 10 * sizeof(int32_t));
    if (!record) return 0;
    int32_t kernel[10];
    std::memcpy(kernel, record, sizeof kernel);
    return gr_effect_filter(bitmap_get(p[0], p[1]), kernel) ? 1 : 0;
}
