// The locals mod_grproc reads and writes, found through its fixups, and the
// coordinate rules its functions share.
#pragma once

#include <cstdint>

#include "core/instance.h"

// Index into mod_grproc_locals_fixup.
enum GrLocal {
    GL_ID, GL_STATUS, GL_CTYPE, GL_CNUMBER, GL_X, GL_Y, GL_ANGLE, GL_SIZE, GL_SIZE_X, GL_SIZE_Y,
    GL_FLAGS, GL_RESOLUTION, GL_TYPE_SCAN, GL_ID_SCAN, GL_CONTEXT, GL_COUNT,
};

// The word `which` of `r`'s local data. An unbound fixup resolves id and
// status to their fixed places and every other local to a scratch word
// that reads as 0.
VarInt grproc_local(Instance *r, GrLocal which);

// The live instance whose id is exactly `id`, or null.
Instance *grproc_by_id(int id);

// Pixel coordinate of x or y after the instance's resolution.
int grproc_pixel(Instance *r, GrLocal coord);

// The horizontal and vertical scale percentages (size when both are 100).
void grproc_scale(Instance *r, int *sx, int *sy);
