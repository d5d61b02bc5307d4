/*
 * Lookup tables that replace per-pixel blending arithmetic: 16-bit colours scaled by an alpha
 * level, palette pairs blended at a level, and an even mix of palette pairs. AlphaLayout reduces
 * an alpha to a group index and a level; the getters build that group's table on first request and
 * keep it, so later palette or format changes do not reach it. The even mix is instead rebuilt by
 * gr_make_trans_table whenever its flag is zero.
 */
#include "graphics/alpha_tables.h"

#include <algorithm>

#include "core/vm_access.h"
#include "graphics/colour.h"
#include "graphics/palette.h"
#include "graphics/pixel_format.h"

uint8_t trans_table[65536];
int trans_table_updated;
static int32_t default_alpha_steps = 16;
const void *alpha_steps = &default_alpha_steps;

constexpr int MAX_LEVELS = 129;  // 128 steps plus the partial group at the end

// Alphas fall into groups of 256 / steps values starting at 0; a group is
// served by the level at its middle.
struct AlphaLayout {
    int width, half;
    explicit AlphaLayout(int steps) {
        // With 16 steps, width is 16 and half is 8, so alpha 100 falls in group 6 and gets level
        // 104. The clamp keeps width at 2 or more, which bounds the group index below MAX_LEVELS.
        width = 256 / std::clamp(steps, 1, 128);
        half = width / 2;
    }
    int group(int alpha) const { return (alpha & 0xff) / width; }
    // With 3 steps, alpha 255 lands in the partial group 3, whose middle, 3 * 85 + 42 = 297, is
    // cut to cap.
    int level(int alpha, int cap) const { return std::min(group(alpha) * width + half, cap); }
};

int gr_alpha_level(int steps, int alpha, int cap) { return AlphaLayout(steps).level(alpha, cap); }

static const AlphaLayout &layout() {
    // Read once, at the first table request; changing alpha_steps later does not move the groups.
    static const AlphaLayout fixed(alpha_steps ? mem_load<int32_t>(alpha_steps) : 16);
    return fixed;
}

// Static storage: pages are only committed for the levels actually built.
static uint16_t alpha16_tables[MAX_LEVELS][65536];
static bool alpha16_built[MAX_LEVELS];
static uint8_t alpha8_tables[MAX_LEVELS][65536];
static bool alpha8_built[MAX_LEVELS];

static const PixelFormat *format16() {
    static const PixelFormat rgb565 = [] {
        PixelFormat f;
        pixel_format_fill(&f, 16);
        return f;
    }();
    const PixelFormat *s = gr_screen_format();
    return s->depth == 16 ? s : &rgb565;
}

static void build_alpha16(uint16_t *t, uint32_t level) {
    const PixelFormat *f = format16();
    for (uint32_t c = 0; c < 65536; c++) {
        // Each channel is widened by its loss, scaled by level / 256 and narrowed again, so level
        // 256 leaves the colour unchanged.
        uint32_t r = ((((c & f->rmask) >> f->rshift) << f->rloss) * level) >> 8;
        uint32_t g = ((((c & f->gmask) >> f->gshift) << f->gloss) * level) >> 8;
        uint32_t b = ((((c & f->bmask) >> f->bshift) << f->bloss) * level) >> 8;
        t[c] = (uint16_t)((r >> f->rloss) << f->rshift | (g >> f->gloss) << f->gshift |
                          (b >> f->bloss) << f->bshift);
    }
}

const uint16_t *gr_alpha16(int alpha) {
    int i = layout().group(alpha);
    if (!alpha16_built[i]) {
        build_alpha16(alpha16_tables[i], (uint32_t)layout().level(alpha, 256));
        alpha16_built[i] = true;
    }
    return alpha16_tables[i];
}

static void build_alpha8(uint8_t *t, int e) {
    const uint8_t *pal = gr_system_rgb();
    for (int j = 0; j < 256; j++) {
        const uint8_t *s = pal + 3 * j;
        for (int k = 0; k < 256; k++) {
            const uint8_t *d = pal + 3 * k;
            t[j * 256 + k] = (uint8_t)gr_find_nearest_color((s[0] * e + d[0] * (255 - e)) >> 8,
                                                            (s[1] * e + d[1] * (255 - e)) >> 8,
                                                            (s[2] * e + d[2] * (255 - e)) >> 8);
        }
    }
    // Rows are source indices, columns destinations. Source 0 is transparent, so its row returns
    // the destination.
    for (int k = 0; k < 256; k++) t[k] = (uint8_t)k;
}

const uint8_t *gr_alpha8(int alpha) {
    int i = layout().group(alpha);
    if (!alpha8_built[i]) {
        build_alpha8(alpha8_tables[i], layout().level(alpha, 255));
        alpha8_built[i] = true;
    }
    return alpha8_tables[i];
}

void gr_make_trans_table() {
    if (trans_table_updated) return;
    const uint8_t *pal = gr_system_rgb();
    for (int i = 0; i < 256; i++) {
        const uint8_t *ci = pal + 3 * i;
        for (int j = 0; j < i; j++) {
            const uint8_t *cj = pal + 3 * j;
            uint8_t m = (uint8_t)find_nearest_color(pal, j, i, ci[0] / 2 + cj[0] / 2,
                                                    ci[1] / 2 + cj[1] / 2, ci[2] / 2 + cj[2] / 2);
            trans_table[i * 256 + j] = trans_table[j * 256 + i] = m;
        }
        trans_table[i * 256 + i] = (uint8_t)i;
        // Must follow the inner loop: it replaces the mix stored at j = 0, so row 0 returns the
        // other index while column 0 keeps the mix.
        trans_table[i] = (uint8_t)i;
    }
    trans_table_updated = 1;
}
