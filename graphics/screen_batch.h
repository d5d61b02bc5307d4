// Drawing on the renderer in batches.
//
// The renderer's clip rectangle is set only when a draw asks for another
// one and stays set between draws, so the renderer's own batching can merge
// consecutive copies. On accelerated renderers textured quads are also
// gathered here and drawn as one geometry call per run of quads that share
// texture, blend mode and clip (at most 128 quads a call, each call handed
// to the renderer at once); colour and alpha modulation travel in the
// vertices. Draw order is kept: a quad with another texture, blend mode or
// clip first draws what is gathered, and so does anything else that draws
// on, reads or changes the renderer or a texture (gr_batch_flush).
#pragma once

#include <SDL.h>

// Forgets every gathered quad and the clip state (the renderer changed);
// geometry batching is off until switched on.
void gr_batch_reset();
// Gathers textured quads on this renderer (an accelerated one, whose
// pictures the geometry path draws like copies).
void gr_batch_set_geometry(bool on);
bool gr_batch_geometry();

// Makes `rect` the renderer's clip rectangle (flushing first when it
// changes).
void gr_batch_clip(SDL_Renderer *renderer, const SDL_Rect &rect);
// Adds a quad: corners in order around it, their texture coordinates
// (0..1), one colour for its four vertices. The texture's blend mode is the
// one given, whatever it is when the batch is drawn.
void gr_batch_quad(SDL_Renderer *renderer, SDL_Texture *texture, SDL_BlendMode mode, SDL_Color colour,
                   const SDL_FPoint pos[4], const SDL_FPoint uv[4]);
// Draws the gathered quads.
void gr_batch_flush();
// The texture the gathered quads read; none when nothing is gathered.
SDL_Texture *gr_batch_texture();
// Geometry calls made so far (each draws one run of gathered quads).
uint64_t gr_batch_calls();
// Draws the gathered quads and removes the clip: the renderer is left as
// it was before the first batched draw.
void gr_batch_end();
