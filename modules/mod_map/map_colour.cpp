// mod_map: colours in the screen's or a given depth, and the screen fade.
#include <cstdint>

#include "core/vm_access.h"
#include "graphics/colour.h"
#include "graphics/pixel_format.h"
#include "modules/mod_map/mod_map.h"
#include "render/frame.h"

namespace {

// At 8 bits or less a pixel is a palette index, so the colour makers below search for the nearest
// palette entry instead of packing channels. Alpha is dropped on that path.
bool paletted(int depth) { return depth <= 8; }

// Stores each channel as a 32-bit integer through the program addresses
// given (an address outside the VM address space is skipped).
void store_channels(const int *addresses, const int *values, int count) {
    for (int i = 0; i < count; i++) vm_store<int32_t>((uint32_t)addresses[i], values[i]);
}

// Unpacks all four channels into `v` but stores only the first `count`, so the RGB forms pass 3
// and leave alpha out. `depth` matters only when `with_depth` is set, which is why the other
// callers pass 0. The result is 1 even if an address was skipped.
int get_channels(uint32_t colour, const int *addresses, int count, int depth, bool with_depth) {
    int v[4];
    if (with_depth) gr_get_rgba_depth(depth, colour, &v[0], &v[1], &v[2], &v[3]);
    else gr_get_rgba(colour, &v[0], &v[1], &v[2], &v[3]);
    store_channels(addresses, v, count);
    return 1;
}

}  // namespace

int modmap_rgb(Instance *, int *p) {
    if (paletted(gr_screen_format()->depth)) return gr_find_nearest_color(p[0], p[1], p[2]);
    // A packed colour with its top bit set becomes a negative int for the script. The get
    // functions cast back to uint32_t, so the bits survive the round trip.
    return (int)gr_rgb(p[0], p[1], p[2]);
}

int modmap_rgba(Instance *, int *p) {
    if (paletted(gr_screen_format()->depth)) return gr_find_nearest_color(p[0], p[1], p[2]);
    return (int)gr_rgba(p[0], p[1], p[2], p[3]);
}

// The depth follows the channels, so it is p[3] here and p[4] in the RGBA form, where alpha takes
// p[3].
int modmap_rgb_depth(Instance *, int *p) {
    if (paletted(p[3])) return gr_find_nearest_color(p[0], p[1], p[2]);
    return (int)gr_rgb_depth(p[3], p[0], p[1], p[2]);
}

int modmap_rgba_depth(Instance *, int *p) {
    if (paletted(p[4])) return gr_find_nearest_color(p[0], p[1], p[2]);
    return (int)gr_rgba_depth(p[4], p[0], p[1], p[2], p[3]);
}

int modmap_get_rgb(Instance *, int *p) { return get_channels((uint32_t)p[0], p + 1, 3, 0, false); }
int modmap_get_rgba(Instance *, int *p) { return get_channels((uint32_t)p[0], p + 1, 4, 0, false); }
// The depth comes after the output addresses: p[1] to p[3] are addresses and p[4] is the depth.
// The RGBA form has one more address, which moves its depth to p[5].
int modmap_get_rgb_depth(Instance *, int *p) { return get_channels((uint32_t)p[0], p + 1, 3, p[4], true); }
int modmap_get_rgba_depth(Instance *, int *p) { return get_channels((uint32_t)p[0], p + 1, 4, p[5], true); }

int modmap_fade(Instance *, int *p) {
    gr_fade_init(p[0], p[1], p[2], p[3], p[4]);
    return 1;
}

int modmap_fade_in(Instance *, int *) {
    // The same call as modmap_fade with fixed arguments; modmap_fade_out differs only in the
    // fourth, 255 instead of 0.
    gr_fade_init(0, 0, 0, 0, 8);
    return 1;
}

int modmap_fade_out(Instance *, int *) {
    gr_fade_init(0, 0, 0, 255, 8);
    return 1;
}
