// JPEG images, decoded into 32-bit ARGB graphs (alpha 255).
#pragma once

struct Graph;

// A new unregistered 32-bit graph from a JPEG file, or none.
Graph *gr_read_jpg(const char *path);
// gr_read_jpg registered in the system library: the new code, or 0.
int gr_load_jpg(const char *path);
