// PCX images: 8-bit single-plane (256-colour) run-length encoded files.
#pragma once

struct Graph;

// A new unregistered 8-bit graph from a PCX file, or none (other kinds of
// PCX, damaged or truncated files: one log line). The trailing palette
// (marker 12, 768 bytes) becomes the graph's palette.
Graph *gr_read_pcx(const char *path);
// gr_read_pcx registered in the system library: the new code, or 0.
int gr_load_pcx(const char *path);
