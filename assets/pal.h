// PAL files and the palette section shared by the engine's own formats.
//
// A palette section is 768 bytes of 6-bit red, green, blue; reading scales
// each byte b to (b * 4) & 0xFC, writing stores c >> 2. It is followed by a
// 576-byte gamma block that readers skip and writers fill with zeros.
#pragma once

#include <cstdint>

struct FileHandle;
struct Palette;

// A new palette from the section at the file position (use count 1), or none
// when fewer than 768 bytes arrive. The first palette read while the system
// has none becomes (a copy) the system palette. The _with_gamma form also
// skips the gamma block.
Palette *gr_read_pal(FileHandle *f);
Palette *gr_read_pal_with_gamma(FileHandle *f);

// Writes a PAL file (gzip) of 256 colours; 1 when written, else 0.
int gr_save_pal(const char *path, const uint8_t *rgb);
// gr_save_pal of the system palette's colours (the default ones when none).
int gr_save_system_pal(const char *path);

// The palette of a PAL, MAP, FPG, FNT or PNG file, owned by the caller, or
// none. When a system palette existed, a copy of the loaded one replaces it.
Palette *gr_load_pal(const char *path);
