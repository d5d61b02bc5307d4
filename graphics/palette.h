// Palettes: 256 colours for 8-bit graphs, reference counted, kept in one list.
//
// A palette lives while its use_count is positive: every graph showing it
// holds one reference and the system palette (the palette of the screen
// format) holds one. `colorequiv` caches each index's colour in the screen's
// format and is recomputed by pal_refresh. The list, the counts and the
// handle table are shared with background loaders and are changed under
// the registry lock.
#pragma once

#include <cstdint>

struct Palette {
    uint8_t rgb[768];          // red, green, blue of each index
    uint32_t colorequiv[256];  // each index's colour in the screen's format
    int use_count;
    Palette *next, *prev;      // links of the list starting at first_palette
};

extern Palette *first_palette;
extern const uint8_t default_palette[768];
extern uint32_t default_colorequiv[256];
extern int palette_changed;    // the system palette changed; the frame refreshes it

// A new palette (use_count 1, at the head of the list), refreshed: a copy
// of `source`, or of the system palette's (or the default) colours when none.
Palette *pal_new(const Palette *source);
// A new palette from 768 colour bytes; none for a missing source.
Palette *pal_new_rgb(const uint8_t *rgb);
Palette *pal_use(Palette *p);      // raises the count; returns p
int pal_discard(Palette *p);       // lowers a positive count, never frees; the new count
void pal_destroy(Palette *p);      // drops one reference, frees and unlinks on the last
// Recomputes p's colorequiv; none: the default equivalences and every palette's.
void pal_refresh(Palette *p);

// Copy min(count, 256 - first) colours out of / into p (none: the system
// palette, created from the default colours when missing). 0 when first is
// outside 0..255 or count is not positive, else 1.
int pal_get(Palette *p, int first, int count, uint8_t *out);
int pal_set(Palette *p, int first, int count, const uint8_t *in);

// Give the 8-bit graph (file, graph) the palette p (raising its count) and
// drop its old one; remove drops it and leaves none. 0 when the graph is
// missing or not 8-bit, else 1; the graph's `modified` becomes 1.
int pal_map_assign(int file, int graph, Palette *p);
int pal_map_remove(int file, int graph);

// The system palette, or none.
Palette *gr_system_palette();
// The system palette's colours, or default_palette when there is none.
const uint8_t *gr_system_rgb();
// The system palette, made when missing: from the default colours, or all
// black with `zeroed`. None when out of memory.
Palette *gr_system_palette_make(bool zeroed);

// System palette operations. Ranges follow pal_get; out-of-range arguments
// are ignored. gr_set_colors and gr_set_rgb make a black system palette when
// there is none; gr_set_rgb takes 6-bit channels (stored times 4, limited to
// 255). Changes set palette_changed; the frame then calls gr_refresh_palette,
// which recomputes the system palette's colorequiv and marks trans_table stale.
void gr_set_colors(int first, int count, const uint8_t *rgb);
void gr_get_colors(int first, int count, uint8_t *out);
void gr_set_rgb(int index, int r, int g, int b);
// Rotates min(count, 256 - first) entries: entry first + i takes the old
// entry first + ((i + step) mod n); a positive step moves colours down.
void gr_roll_palette(int first, int count, int step);
void gr_refresh_palette();

// The palette's handle for programs (given on first request; 0 for none)
// and the palette behind a handle (none when unknown or freed).
int pal_handle(Palette *p);
Palette *pal_from_handle(int id);
