// The system palette (the screen format's palette) and palettes of 8-bit graphs.
#include <cstring>

#include "core/bgload.h"
#include "graphics/alpha_tables.h"
#include "graphics/bitmap.h"
#include "graphics/grlib.h"
#include "graphics/palette.h"
#include "graphics/pixel_format.h"

// Colours a copy from `first` moves, or 0 when the range is refused.
static int colour_span(int first, int count) {
    if (first < 0 || first > 255 || count <= 0) return 0;
    return count < 256 - first ? count : 256 - first;
}

void gr_set_colors(int first, int count, const uint8_t *rgb) {
    int n = colour_span(first, count);
    if (!n || !rgb) return;
    // A palette made here starts black, so entries outside the given range are black and not the
    // default colours.
    Palette *p = gr_system_palette_make(true);
    if (!p) return;
    memcpy(p->rgb + 3 * first, rgb, 3 * (size_t)n);
    palette_changed = 1;
}

void gr_get_colors(int first, int count, uint8_t *out) {
    int n = colour_span(first, count);
    if (!n || !out) return;
    memcpy(out, gr_system_rgb() + 3 * first, 3 * (size_t)n);
}

void gr_set_rgb(int index, int r, int g, int b) {
    if (index < 0 || index > 255) return;
    Palette *p = gr_system_palette_make(true);
    if (!p) return;
    // Inputs are clamped before the narrowing to a byte: -5 gives 0, 63 gives 252, and 64 or more
    // gives 255.
    auto six_bit = [](int v) { return (uint8_t)(v <= 0 ? 0 : v >= 64 ? 255 : v * 4); };
    p->rgb[3 * index] = six_bit(r);
    p->rgb[3 * index + 1] = six_bit(g);
    p->rgb[3 * index + 2] = six_bit(b);
    palette_changed = 1;
}

void gr_roll_palette(int first, int count, int step) {
    int n = colour_span(first, count);
    Palette *p = gr_system_palette();
    if (!n || !p) return;
    int s = step % n;  // keeps the sign of step
    if (!s) return;
    // The loop overwrites entries that later turns still have to read, so it reads from this copy.
    uint8_t old[768];
    memcpy(old, p->rgb + 3 * first, 3 * (size_t)n);
    for (int i = 0; i < n; i++) {
        // The remainder of a negative number is negative in C++, hence the added n. With n = 4 and
        // s = -1, entry 0 takes old entry 3 and entry 1 takes old entry 0.
        int from = ((i + s) % n + n) % n;
        memcpy(p->rgb + 3 * (first + i), old + 3 * from, 3);
    }
    palette_changed = 1;
}

void gr_refresh_palette() {
    Palette *p = gr_system_palette();
    // The test of p matters: pal_refresh given null would recompute the default equivalents and
    // the whole list.
    if (gr_screen_format()->depth > 8 && p) pal_refresh(p);
    palette_changed = 0;
    trans_table_updated = 0;
}

// Replaces the palette of an 8-bit graph; p none removes it.
static int map_set_palette(int file, int code, Palette *p) {
    RegistryLock lock;
    Graph *g = bitmap_get(file, code);
    if (!g || !g->format || g->format->depth != 8) return 0;
    Palette *old = g->format->palette;
    // The new reference is taken before the old one is dropped. Assigning the palette the graph
    // already holds moves a count of 1 to 2 and back to 1; the other order would free it while
    // still in use. A null p passes through pal_use and pal_destroy unharmed.
    g->format->palette = pal_use(p);
    pal_destroy(old);
    g->modified = 1;
    return 1;
}

int pal_map_assign(int file, int graph, Palette *p) { return map_set_palette(file, graph, p); }
int pal_map_remove(int file, int graph) { return map_set_palette(file, graph, nullptr); }
