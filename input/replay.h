// Record and replay of a whole run (docs/replay.md).
//
// Recording writes, frame by frame, every event the event pump fetched from
// the system, every clock reading the engine took, the program's arguments,
// OS_ID and the random seed, and a hash of the program's globals; the file
// is flushed after every frame. A replay feeds the recorded events into
// SDL's queue at the same place of the same frame (so every input module
// takes them as live input), answers clock readings from the file, ignores
// live input, attaches virtual game pads for the recorded ones, and stops
// with status 1 and a message naming the frame where the run departs from
// the recording. Both modes run background loads synchronously.
//
// Events that the engine's own calls cause (a window being created, the
// pointer being warped) are not recorded: the replayed run causes them again.
// Main thread only.
#pragma once

#include "core/api.h"
#include <cstdint>
#include <string>
#include <vector>

#include <SDL.h>

struct ReplaySetup {
    const char *record = nullptr;       // write a recording here
    const char *replay = nullptr;       // replay this recording
    const char *frame_hash = nullptr;   // frame hash file (written, or compared in a replay)
    bool fast = false;                  // replay without the recorded pauses (with `replay`)
};

// Called by the front end before SDL_main. `args` holds the program's
// arguments ("main.dcb" first); a replay replaces them with the recorded
// ones and sets OS_ID as recorded. False with a message (status 1).
ORV_API bool replay_setup(const ReplaySetup &setup, std::vector<std::string> &args, std::string &err);

// The event pump's part: around SDL_PumpEvents, the recorder takes what
// arrives; the replay drops what arrives and then queues the frame's events.
void replay_pump_begin(void);
void replay_pump_end(void);

// True while a recording is being replayed.
bool replay_playing(void);
// Fingers down on a touch device as the replayed events left them.
int replay_finger_count(SDL_TouchID device);
