// Translucency tables for software drawing onto 8- and 16-bit graphs.
//
// trans_table mixes two 8-bit colours half and half (rebuilt when the
// system palette changes). gr_alpha16/gr_alpha8 answer, for an alpha of
// 0..255, a table of one of `alpha_steps` levels: the level layout is fixed
// by the first call and each level's table is built on its first use and
// kept for the process. The 16-bit tables work on RGB565 (the screen's
// layout when the screen itself is 16-bit). Main thread only.
#pragma once

#include <cstdint>

extern uint8_t trans_table[65536];   // [i * 256 + j]: the mix of colours i and j
extern int trans_table_updated;
// The number of translucency levels (the program's `alpha_steps` once the
// module binds it; 16 until then), as a host pointer to a 32-bit word at
// any alignment. Clamped to 1..128 when read.
extern const void *alpha_steps;

void gr_make_trans_table();
// The level serving an alpha with `steps` levels (clamped to 1..128), at most
// `cap` (256 for the 16-bit tables, 255 for the 8-bit ones).
int gr_alpha_level(int steps, int alpha, int cap);
// 65536 entries: colour c with every channel scaled by the alpha's level / 256.
const uint16_t *gr_alpha16(int alpha);
// 256 x 256 entries: [source * 256 + destination] is the nearest system-palette
// colour of the mix weighted by the alpha's level; row 0 keeps the destination.
const uint8_t *gr_alpha8(int alpha);
