// MAP files: one graph of depth 1, 8, 16 or 32 with its name, control
// points and (8 bits) palette, stored in the graph's own pixel layout.
#pragma once

struct Graph;

// Loads a MAP into the system library under a fresh code (1000 or above;
// the code stored in the file is not used). The code, or 0. Damaged files
// (bad size, counts or pixels beyond the end) are refused with one log line.
int gr_load_map(const char *path);
// Writes the graph as a gzip-compressed MAP; 1 when written, 0 otherwise
// (also for graphs wider or taller than 65535 pixels).
int gr_save_map(const Graph *graph, const char *path);
