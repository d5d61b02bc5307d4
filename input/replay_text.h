// The text form of replay files: lines split into words, and the event
// lines, both ways (SDL event to line for the recorder, line to SDL event
// for the replay). docs/replay.md describes every line.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A line split at blanks: bare words, "quoted strings" (C escapes \" \\ \n
// \t \xHH) and name=value fields (a bare word holding '='). A '#' outside
// quotes starts a comment.
struct ReplayLine {
    std::vector<std::string> words;
    std::vector<std::pair<std::string, std::string>> fields;

    // The value of field `name`, or null.
    const std::string *field(const char *name) const;
};

// False with a message on an unterminated string or a bad escape.
bool replay_split(const std::string &text, ReplayLine &out, std::string &err);
// `s` as a quoted string that replay_split reads back unchanged.
std::string replay_quote(const std::string &s);

// Strict number parsing: the whole text must be the number.
bool replay_int(const std::string &s, long long &out);
bool replay_float(const std::string &s, double &out);
// Hashes are written as exactly 16 lower-case hexadecimal digits.
bool replay_hex64(const std::string &s, uint64_t &out);
std::string replay_hex64_text(uint64_t v);

// One event of a frame. Joystick events carry the pad's index in the
// file's pad list in `which`; the replay maps it to the attached device.
struct ReplayEvent {
    SDL_Event event;
    bool sym_given = false;   // key events: sym= was written (else from the key map)
    bool mod_given = false;   // key events: mod= was written (else tracked)
};

// True when words[0] names an event kind.
bool replay_is_event(const ReplayLine &line);
// Converts an event line; false with a message naming what is wrong.
bool replay_event_parse(const ReplayLine &line, ReplayEvent &out, std::string &err);
// The line for an event that arrived from the system, or "" for kinds a
// recording does not keep. `pad` is the pad index of a joystick event.
std::string replay_event_format(const SDL_Event &e, int pad);
