/*
 * Builds, attaches and applies pairs of 65536-entry lookup tables that recolour 16-bit pixels by
 * adding an entry of one to an entry of the other. The generators share one path: each index is
 * expanded to 0..255 channels, passed through a small function and packed again in the layout
 * current at that moment. A finished table is not rebuilt if that layout changes later. Some
 * generators rewrite both halves and others only A, so the order in which they are called on one
 * table matters. Handles are kept in a table shared behind a mutex, and freeing a table removes
 * its handle first.
 */
#include "graphics/blendop.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "graphics/bitmap.h"
#include "graphics/grlib.h"
#include "core/handles.h"
#include "graphics/pixel_format.h"

static HandleTable<BlendTable> blend_handles;
static std::mutex blend_handles_mutex;

BlendTable *blend_create() {
    BlendTable *t = (BlendTable *)malloc(sizeof(BlendTable));
    return t ? blend_init(t) : nullptr;
}

BlendTable *blend_init(BlendTable *t) {
    if (!t) return nullptr;
    // With B all zero, the sum A[p] + B[p] gives back p.
    for (int i = 0; i < 65536; i++) t->a[i] = (uint16_t)i;
    memset(t->b, 0, sizeof t->b);
    return t;
}

void blend_free(BlendTable *t) {
    if (!t) return;
    // References held by graphs and the handle are dropped before the memory goes, so neither can
    // lead to a freed table. The lock covers only the handle table.
    grlib_forget_blend_table(t);
    {
        std::lock_guard<std::mutex> lock(blend_handles_mutex);
        blend_handles.remove(t);
    }
    free(t);
}

BlendTable *blend_swap(BlendTable *t) {
    if (t) std::swap_ranges(t->a, t->a + 65536, t->b);
    return t;
}

void blend_assign(Graph *g, BlendTable *t) {
    if (!g) return;
    g->blend_table = t;
    g->modified = GRAPH_CHANGED;
}

void blend_apply(Graph *g, const BlendTable *t) {
    if (!g || !t || !g->data || g->format->depth != 16) return;
    for (uint32_t y = 0; y < g->height; y++) {
        uint16_t *row = (uint16_t *)((uint8_t *)g->data + (size_t)y * g->pitch);
        for (uint32_t x = 0; x < g->width; x++) {
            uint16_t p = row[x];
            // The pixel serves as both source and destination index. With a 0.5 translucency table
            // in RGB565, 0xF800 expands to red 248, each half is 124 and packs to 0x7800, and the
            // sum is 0xF000: truncation costs one step.
            uint16_t v = (uint16_t)(t->a[p] + t->b[p]);
            // Zero is the transparent pixel and stays zero whatever A[0] and B[0] hold.
            row[x] = p ? v : 0;
        }
    }
    // This value makes the next software blit from the graph analyse its opacity again, as a
    // result may have become zero.
    g->modified = GRAPH_PIXELS_WRITTEN;
    g->texture_stale = 1;
}

// The 16-bit channel layout the generators work in.
static const PixelFormat &layout16() {
    // Built once, on the first call; the screen's format is asked for on every call.
    static const PixelFormat rgb565 = [] {
        PixelFormat f;
        pixel_format_fill(&f, 16);
        return f;
    }();
    const PixelFormat *s = gr_screen_format();
    return s->depth == 16 ? *s : rgb565;
}

struct Rgb {
    float r, g, b;
};

// Channels of a 16-bit colour, expanded to 0..255.
static Rgb expand(const PixelFormat &f, uint32_t c) {
    // The lost low bits come back as zeros, so full 5-bit red gives 31 << 3 = 248, not 255.
    return {(float)(((c & f.rmask) >> f.rshift) << f.rloss), (float)(((c & f.gmask) >> f.gshift) << f.gloss),
            (float)(((c & f.bmask) >> f.bshift) << f.bloss)};
}

// Packs 0..255 channels (truncated, limited to 0..255) into a 16-bit colour.
static uint16_t pack(const PixelFormat &f, Rgb c) {
    // The limit matters for results above the range: 248 doubled is 496, becomes 255 and packs to
    // 31 instead of spilling into the next channel.
    auto ch = [](float v) { return (uint32_t)std::clamp(v, 0.0f, 255.0f); };
    return (uint16_t)((ch(c.r) >> f.rloss) << f.rshift | (ch(c.g) >> f.gloss) << f.gshift |
                      (ch(c.b) >> f.bloss) << f.bshift);
}

// Rewrites table `out` with fn applied to the colour every index stands for.
template <class Fn>
static void generate(uint16_t *out, Fn fn) {
    const PixelFormat &f = layout16();
    for (uint32_t i = 0; i < 65536; i++) out[i] = pack(f, fn(expand(f, i)));
}

BlendTable *blend_grayscale(BlendTable *t, int method) {
    if (!t) return nullptr;
    auto grey = [method](Rgb c) -> float {
        switch (method) {
        // RGB565 white expands to (248, 252, 248), giving 74 + 148 + 27 = 249, which packs to red
        // 31, green 62, blue 31.
        case 1: return (float)((int)(0.3f * c.r) + (int)(0.59f * c.g) + (int)(0.11f * c.b));
        case 2: return (float)(((int)c.r + (int)c.g + (int)c.b) / 3);
        default: return std::max({c.r, c.g, c.b});
        }
    };
    // Unknown methods leave before anything is written, so the default case above serves method 3
    // alone.
    if (method < 1 || method > 3) return t;
    generate(t->a, [&](Rgb c) { float v = grey(c); return Rgb{v, v, v}; });
    memset(t->b, 0, sizeof t->b);
    return t;
}

BlendTable *blend_translucency(BlendTable *t, float amount) {
    if (!t) return nullptr;
    float k = std::clamp(amount, 0.0f, 1.0f);
    generate(t->a, [k](Rgb c) { return Rgb{c.r * k, c.g * k, c.b * k}; });
    generate(t->b, [k](Rgb c) { return Rgb{c.r * (1 - k), c.g * (1 - k), c.b * (1 - k)}; });
    return t;
}

BlendTable *blend_intensity(BlendTable *t, float amount) {
    if (!t) return nullptr;
    // There is no upper limit here because pack saturates each channel. B keeps whatever it held.
    float k = std::max(amount, 0.0f);
    generate(t->a, [k](Rgb c) { return Rgb{c.r * k, c.g * k, c.b * k}; });
    return t;
}

BlendTable *blend_tint(BlendTable *t, float amount, int r, int g, int b) {
    if (!t) return nullptr;
    float k = std::clamp(amount, 0.0f, 1.0f);
    // Only the low byte counts: 256 becomes 0, not 255.
    Rgb to{(float)(r & 0xff), (float)(g & 0xff), (float)(b & 0xff)};
    generate(t->a, [&](Rgb c) {
        // Moving red 248 a quarter of the way to 0 gives 186, stored as 186 >> 3 = 23. As with
        // intensity, B is left alone.
        return Rgb{c.r + (to.r - c.r) * k, c.g + (to.g - c.g) * k, c.b + (to.b - c.b) * k};
    });
    return t;
}

int blend_handle(BlendTable *t) {
    std::lock_guard<std::mutex> lock(blend_handles_mutex);
    return blend_handles.add(t);
}

BlendTable *blend_from_handle(int id) {
    std::lock_guard<std::mutex> lock(blend_handles_mutex);
    return blend_handles.get(id);
}
