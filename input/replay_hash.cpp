// Frame hashes (see replay_hash.h).
#include "input/replay_hash.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "core/dcb.h"
#include "input/replay_text.h"
#include "render/screenshot.h"

namespace {

// Computes one hash of the picture and one of the globals per frame, and either writes them to a
// file or compares them with a file written earlier. frame_hash_open picks the mode, and from then
// on a non-null out means writing while a null one means comparing with expected. frame_hash_frame
// is called once per frame in between, and frame_hash_close resets this shared state before
// another file is opened.
struct HashLine {
    uint64_t screen, globals;
};

FILE *out;                           // written file, or null
std::map<int, HashLine> expected;    // compared file's lines
std::string path_name;

bool read_expected(std::ifstream &in, std::string &err) {
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        number++;
        std::istringstream words(line);
        std::string frame, screen, globals, extra;
        long long n;
        HashLine h;
        // Exactly three words are required, so a blank line is an error too. If a frame is listed
        // twice, the later line counts.
        if (!(words >> frame >> screen >> globals) || (words >> extra) || !replay_int(frame, n) || n < 1 ||
            !replay_hex64(screen, h.screen) || !replay_hex64(globals, h.globals)) {
            err = path_name + ":" + std::to_string(number) + ": not a frame hash line (FRAME SCREEN GLOBALS)";
            return false;
        }
        expected[(int)n] = h;
    }
    return true;
}

}  // namespace

// FNV-1a over 64-bit words (the tail byte by byte), each step followed by a
// shift-xor so high bits reach the low ones: eight times fewer steps than
// the byte form, for whole pictures every frame.
uint64_t replay_hash_bytes(const void *data, size_t size, uint64_t h) {
    constexpr uint64_t PRIME = 0x100000001b3ULL;
    const uint8_t *p = (const uint8_t *)data;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        // memcpy reads the word without needing p to be aligned. With 20 bytes, two words are
        // taken here and the last four bytes one by one below.
        memcpy(&w, p + i, 8);
        h = (h ^ w) * PRIME;
        h ^= h >> 29;
    }
    for (; i < size; i++) h = (h ^ p[i]) * PRIME;
    return h;
}

uint64_t replay_screen_hash(void) {
    int w, h;
    const uint32_t *pixels = screenshot_pixels(&w, &h);
    if (!pixels) return 0;
    int size[2] = {w, h};
    // The size is hashed first and its result seeds the pixel hash, so a 2x8 and a 4x4 picture
    // with the same 16 pixels still differ.
    return replay_hash_bytes(pixels, (size_t)w * h * 4, replay_hash_bytes(size, sizeof size));
}

uint64_t replay_globals_hash(void) {
    if (!globaldata) return 0;
    return replay_hash_bytes(globaldata, dcb.data.global_size);
}

bool frame_hash_open(const char *path, bool compare, std::string &err) {
    path_name = path;
    if (compare) {
        std::ifstream in(path);
        // When the file to compare with does not exist, control falls through and this run writes
        // it.
        if (in) return read_expected(in, err);
    }
    out = fopen(path, "w");
    if (!out) {
        err = path_name + ": cannot write (" + strerror(errno) + ")";
        return false;
    }
    return true;
}

bool frame_hash_frame(int frame, std::string &err) {
    const HashLine now = {replay_screen_hash(), replay_globals_hash()};
    if (out) {
        fprintf(out, "%d %s %s\n", frame, replay_hex64_text(now.screen).c_str(),
                replay_hex64_text(now.globals).c_str());
        fflush(out);
        return true;
    }
    auto it = expected.find(frame);
    // A frame the file does not list passes unchecked, so a run may go on longer than the file.
    if (it == expected.end()) return true;
    const bool screen = it->second.screen != now.screen, globals = it->second.globals != now.globals;
    if (!screen && !globals) return true;
    err = "frame " + std::to_string(frame) + " differs from " + path_name + " (" +
          (screen && globals ? "the screen and the globals" : screen ? "the screen" : "the globals") + ")";
    return false;
}

void frame_hash_close(void) {
    if (out) fclose(out);
    out = nullptr;
    expected.clear();
}
