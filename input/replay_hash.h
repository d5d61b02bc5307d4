// Frame hashes: 64-bit hashes (FNV-1a over words) of the last presented picture and of
// the program's global data, and the --frame-hash file, one line per frame
// ("FRAME SCREEN GLOBALS", hexadecimal hashes). A file is either written
// (a new one) or, in a replay, compared with the run frame by frame.
#pragma once

#include <cstdint>
#include <string>

uint64_t replay_hash_bytes(const void *data, size_t size, uint64_t seed = 0xcbf29ce484222325ULL);
// The picture last presented (its size included); 0 before the first.
uint64_t replay_screen_hash(void);
// The program's global data as it is now; 0 without a program.
uint64_t replay_globals_hash(void);

// Opens `path`: compared when `compare` is set and the file exists, else
// written. False with a message when it cannot be opened or is damaged.
bool frame_hash_open(const char *path, bool compare, std::string &err);
// Writes or checks the line of `frame`; false with a message naming the
// first difference.
bool frame_hash_frame(int frame, std::string &err);
void frame_hash_close(void);
