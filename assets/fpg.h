// FPG files: a graphic library of graphs with codes 1..999, all of one depth
// (1, 8, 16 or 32); 8-bit libraries share one palette.
#pragma once

// Loads an FPG into a new graphic library: its number, or -1. A record
// whose code is outside 1..999 ends the library silently; damaged records
// (bad sizes or counts, pixels beyond the end) fail the whole load with one
// log line and leave no library behind.
int gr_load_fpg(const char *path);
// Writes the graphs of codes 1..999 of a library as a gzip-compressed FPG:
// 1 when written, 0 for a missing or empty library or mixed depths.
int gr_save_fpg(int library, const char *path);
