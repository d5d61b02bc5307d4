// Palette records, the palette list, reference counts and handles.
#include "graphics/palette.h"

#include <cstdlib>
#include <cstring>

#include "core/bgload.h"
#include "graphics/colour.h"
#include "core/handles.h"
#include "graphics/pixel_format.h"

Palette *first_palette;
uint32_t default_colorequiv[256];
int palette_changed;

static HandleTable<Palette> palette_handles;

// Each colour of `rgb` in the screen's format.
static void compute_equiv(const uint8_t *rgb, uint32_t *equiv) {
    const PixelFormat *f = gr_screen_format();
    // Built by hand here, without a call to gr_map_rgb: the bytes 255, 128, 0 become 0xffff8000.
    if (f->depth == 32) {
        for (int i = 0; i < 256; i++)
            equiv[i] = 0xff000000u | (uint32_t)rgb[3 * i] << 16 | (uint32_t)rgb[3 * i + 1] << 8 |
                       rgb[3 * i + 2];
    } else if (f->depth > 8) {
        for (int i = 0; i < 256; i++)
            equiv[i] = gr_map_rgb(f, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    } else {
        for (int i = 0; i < 256; i++)
            equiv[i] = (uint32_t)gr_find_nearest_color(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    }
}

// Links a finished record at the head of the list. Its count of 1 is the caller's reference, so
// the caller ends it with pal_destroy or passes it on.
static Palette *pal_insert(Palette *p) {
    RegistryLock lock;
    p->use_count = 1;
    p->prev = nullptr;
    p->next = first_palette;
    if (first_palette) first_palette->prev = p;
    first_palette = p;
    return p;
}

Palette *pal_new(const Palette *source) {
    Palette *p = (Palette *)calloc(1, sizeof(Palette));
    if (!p) return nullptr;
    if (source) {
        memcpy(p->rgb, source->rgb, sizeof p->rgb);
        // On a screen of 8 bits or less pal_refresh returns before computing anything, so these
        // copied values are what the new palette keeps. On deeper screens they are recomputed from
        // rgb below.
        memcpy(p->colorequiv, source->colorequiv, sizeof p->colorequiv);
    } else {
        // Held across lookup and copy, so another thread cannot free the system palette between
        // the two.
        RegistryLock lock;
        memcpy(p->rgb, gr_system_rgb(), sizeof p->rgb);
    }
    pal_refresh(p);
    return pal_insert(p);
}

Palette *pal_new_rgb(const uint8_t *rgb) {
    if (!rgb) return nullptr;
    Palette *p = (Palette *)calloc(1, sizeof(Palette));
    if (!p) return nullptr;
    memcpy(p->rgb, rgb, sizeof p->rgb);
    pal_refresh(p);
    return pal_insert(p);
}

Palette *pal_use(Palette *p) {
    if (p) {
        RegistryLock lock;
        p->use_count++;
    }
    return p;
}

int pal_discard(Palette *p) {
    if (!p) return 0;
    RegistryLock lock;
    // A count of 0 stays 0. The record remains in the list at that point, and a later pal_destroy
    // frees it, since that function also accepts a count that is already 0.
    if (p->use_count > 0) p->use_count--;
    return p->use_count;
}

void pal_destroy(Palette *p) {
    if (!p) return;
    RegistryLock lock;
    if (p->use_count > 0) p->use_count--;
    if (p->use_count > 0) return;
    if (p->prev) p->prev->next = p->next;
    if (p->next) p->next->prev = p->prev;
    if (first_palette == p) first_palette = p->next;
    // The system format and the handle table hold bare pointers to the record, so both must forget
    // it before the memory goes.
    if (sys_pixel_format && sys_pixel_format->palette == p) sys_pixel_format->palette = nullptr;
    palette_handles.remove(p);
    free(p);
}

void pal_refresh(Palette *p) {
    // No equivalents are computed for such a screen; a change to the system palette, or a request
    // for all palettes, is only flagged.
    if (gr_screen_format()->depth <= 8) {
        if (!p || p == gr_system_palette()) palette_changed = 1;
        return;
    }
    if (p) return compute_equiv(p->rgb, p->colorequiv);
    compute_equiv(default_palette, default_colorequiv);
    RegistryLock lock;
    for (Palette *q = first_palette; q; q = q->next) compute_equiv(q->rgb, q->colorequiv);
}

// Number of colours a copy from `first` moves, or 0 when the range is refused.
static int pal_span(int first, int count) {
    if (first < 0 || first > 255 || count <= 0) return 0;
    // Comparing with 256 - first avoids the sum first + count, which could overflow. From 250 a
    // count of 10 gives 6.
    return count < 256 - first ? count : 256 - first;
}

int pal_get(Palette *p, int first, int count, uint8_t *out) {
    int n = pal_span(first, count);
    if (!n || !out) return 0;
    if (!p && !(p = gr_system_palette_make(false))) return 0;
    memcpy(out, p->rgb + 3 * first, 3 * (size_t)n);
    return 1;
}

// Writes rgb alone: colorequiv keeps its earlier values until pal_refresh is called for the
// palette.
int pal_set(Palette *p, int first, int count, const uint8_t *in) {
    int n = pal_span(first, count);
    if (!n || !in) return 0;
    if (!p && !(p = gr_system_palette_make(false))) return 0;
    memcpy(p->rgb + 3 * first, in, 3 * (size_t)n);
    return 1;
}

Palette *gr_system_palette() { return sys_pixel_format ? sys_pixel_format->palette : nullptr; }

const uint8_t *gr_system_rgb() {
    Palette *p = gr_system_palette();
    return p ? p->rgb : default_palette;
}

Palette *gr_system_palette_make(bool zeroed) {
    // Covers both the test and the creation, so two threads cannot each make a system palette.
    // pal_insert takes the lock again inside this scope, so RegistryLock must allow nesting on one
    // thread.
    RegistryLock lock;
    if (!sys_pixel_format) gr_formats_init();
    if (!sys_pixel_format) return nullptr;
    if (sys_pixel_format->palette) return sys_pixel_format->palette;
    Palette *p = pal_new_rgb(default_palette);
    if (!p) return nullptr;
    if (zeroed) {
        // The record was already refreshed with the default colours, so its equivalents have to be
        // computed again once rgb is cleared.
        memset(p->rgb, 0, sizeof p->rgb);
        pal_refresh(p);
    }
    // The count of 1 from creation becomes the screen format's own reference; no pal_use is
    // needed.
    return sys_pixel_format->palette = p;
}

int pal_handle(Palette *p) {
    RegistryLock lock;
    return palette_handles.add(p);
}

Palette *pal_from_handle(int id) {
    RegistryLock lock;
    return palette_handles.get(id);
}
