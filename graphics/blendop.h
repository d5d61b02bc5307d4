// Blend tables: a colour effect for 16-bit graphics as two lookup tables.
//
// Table A maps a source colour, table B a destination colour, and the
// effect of a pixel is A[source] + B[destination] (16-bit wrap-around).
// The generators read the channel layout of 16-bit colours (RGB565, or the
// screen's layout when the screen itself is 16-bit). The owner frees a
// table; graphs only refer to it, and freeing a table clears every
// registered graph's reference to it.
#pragma once

#include <cstdint>

struct Graph;

struct BlendTable {
    uint16_t a[65536];   // indexed by a source colour
    uint16_t b[65536];   // indexed by a destination colour
};

BlendTable *blend_create();                 // the identity effect; none when out of memory
BlendTable *blend_init(BlendTable *table);  // A[i] = i, B[i] = 0; returns the table
void blend_free(BlendTable *table);         // none ignored
BlendTable *blend_swap(BlendTable *table);  // exchanges A and B
// Attaches the table (none allowed) to the graph and marks it changed.
void blend_assign(Graph *graph, BlendTable *table);
// Every non-zero pixel p of a 16-bit graph becomes A[p] + B[p]; others: nothing.
void blend_apply(Graph *graph, const BlendTable *table);

// Generators; each returns the table (none for none).
// method 1: grey = 0.3 r + 0.59 g + 0.11 b (each term truncated); 2: the
// mean of the channels; 3: the largest channel. Channels are expanded to 8
// bits first; B is cleared. Other methods change nothing.
BlendTable *blend_grayscale(BlendTable *table, int method);
// amount in 0..1: A[s] = s * amount, B[d] = d * (1 - amount) per channel,
// so A[s] + B[d] mixes the two and never carries between channels.
BlendTable *blend_translucency(BlendTable *table, float amount);
// amount >= 0: A[i] = each channel of i times amount, limited to its maximum.
BlendTable *blend_intensity(BlendTable *table, float amount);
// amount in 0..1: A[i] = i moved towards (r, g, b) by amount.
BlendTable *blend_tint(BlendTable *table, float amount, int r, int g, int b);

// Handles for programs: the table's handle (given on first request; 0 for
// none) and the table behind a handle (none when unknown or freed).
int blend_handle(BlendTable *table);
BlendTable *blend_from_handle(int id);
