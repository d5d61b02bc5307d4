// A replay file in memory, and its reader. The format (docs/replay.md) is
// line-based text: a signature line with the version, header lines, then
// one block per frame and an end line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/replay_text.h"

constexpr int REPLAY_VERSION = 1;
extern const char REPLAY_SIGNATURE[];   // "orvane-replay"

// A virtual game pad to attach before the modules start.
struct ReplayPad {
    std::string name;
    int axes = 0, buttons = 0, hats = 0;
    bool controller = true;   // a game controller (standard layout), else a plain joystick
};

// Clock readings in the order read, as runs of one value: a program that
// polls the clock reads the same millisecond many times in one frame.
struct ClockReadings {
    struct Run {
        uint64_t value, count;
        bool operator==(const Run &) const = default;
    };
    std::vector<Run> runs;
    uint64_t total = 0;                // readings in all runs
    void add(uint64_t value, uint64_t count = 1);
    bool operator==(const ClockReadings &) const = default;
};

struct ReplayFrame {
    int number = 0;
    bool has_clock = false;            // a clock line: the exact readings
    ClockReadings clock;               // milliseconds, in the order read
    std::vector<int64_t> wall;         // seconds since 1970 (time lines)
    std::vector<ReplayEvent> events;   // in the order they arrived
    bool has_hash = false;
    uint64_t hash = 0;                 // the program's globals after the frame
};

// How the recorded run ended: the program ended itself during frame N, or
// the run was stopped after frame N (a frame limit).
enum class ReplayEnd { NONE, EXIT, STOP };

struct Recording {
    bool has_args = false;
    std::vector<std::string> args;     // the program's arguments, "main.dcb" first
    bool has_os_id = false;            // an os_id line
    bool os_id_set = false;            // OS_ID was set (else unset)
    std::string os_id;
    bool has_seed = false;
    uint64_t seed = 0;                 // the random generator's 48-bit state at start
    std::vector<ReplayPad> pads;
    std::vector<ReplayFrame> frames;   // numbers increasing
    ReplayEnd end = ReplayEnd::NONE;
    int end_frame = 0;
};

// Reads and checks a whole replay file; false with "PATH:LINE: message"
// (or "PATH: message") in `err`.
bool replay_read(const char *path, Recording &out, std::string &err);
// Reads a replay from text (for tests and the reader itself).
bool replay_parse(const std::string &text, const std::string &name, Recording &out, std::string &err);

// Lines the recorder writes, each ending in a newline.
std::string replay_header_text(const Recording &r);
std::string replay_pad_text(const ReplayPad &p);
std::string replay_frame_text(const ReplayFrame &f, const std::vector<std::string> &event_lines);
std::string replay_end_text(ReplayEnd how, int frame);
