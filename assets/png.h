// PNG images: read into graphs of depth 1, 8 or the screen's depth class
// (32 in practice), and written from graphs of every depth.
#pragma once

struct Graph;

// A new unregistered graph (code 0) from a PNG file, or none. Palette
// images become 8-bit graphs with their palette; grey images of 1 bit
// 1-bit graphs, other grey images 8-bit graphs with a grey palette; colour
// images (and grey with alpha) 32-bit ARGB (16-bit RGB565 on a 16-bit
// screen). Damaged or implausibly large files log one line.
Graph *gr_read_png(const char *path);
// gr_read_png registered in the system library: the new code, or 0.
int gr_load_png(const char *path);
// Writes the graph as a PNG file (plain, never gzip); 1 when written, else 0.
int gr_save_png(const Graph *graph, const char *path);
