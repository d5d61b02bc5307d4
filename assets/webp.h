// WebP images, decoded into 32-bit ARGB graphs keeping their alpha.
#pragma once

struct Graph;

// A new unregistered 32-bit graph from a WebP file, or none.
Graph *gr_read_webp(const char *path);
// gr_read_webp registered in the system library: the new code, or 0.
int gr_load_webp(const char *path);
