// Record and replay (see replay.h).
#include "input/replay.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "core/clock.h"
#include "core/instance.h"
#include "core/orvex.h"
#include "core/run_options.h"
#include "input/keyboard.h"
#include "input/replay_file.h"
#include "input/replay_hash.h"
#include "render/frame.h"
#include "render/video.h"

namespace {

// The 48-bit state of the random generator in a run that never seeds it.
constexpr uint64_t DEFAULT_SEED = 0;

// Sets the generator's whole 48-bit state (and its default multiplier).
void start_random(uint64_t state) {
    unsigned short x[3] = {(unsigned short)state, (unsigned short)(state >> 16), (unsigned short)(state >> 32)};
    seed48(x);
}

enum class Mode { LIVE, RECORD, REPLAY };

Mode mode = Mode::LIVE;
bool fast;
bool hashing;                      // a frame hash file is open
// Main-thread state read by the event watch and filter, which SDL may also
// call on other threads: those check the thread first.
SDL_threadID main_thread;
bool in_pump;                      // the main thread is inside SDL_PumpEvents
bool injecting;                    // the replay is queueing a recorded event
int completed;                     // frames completed
bool stopped;                      // the run ended at a frame's end (frame limit, hook, signal)
bool failed;                       // a divergence was reported
std::string source_name;

void report(const std::string &m) { SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "replay: %s", m.c_str()); }

// Ends the run with status 1 at the end of the current frame.
void diverge(const std::string &m) {
    if (failed) return;
    failed = true;
    report(m);
    exit_value = 1;
    must_exit = 1;
}

// ---------------------------------------------------------------- recording

FILE *rec_file;
ReplayFrame pending;                          // the frame being recorded
std::vector<SDL_Event> pending_events;
std::vector<SDL_JoystickID> pad_ids;          // pad index -> instance id
bool pads_written;

ClockSource inner;                            // the clock the recorder reads through

uint64_t record_ticks() {
    uint64_t v = inner.ticks();
    pending.clock.add(v);
    return v;
}

int64_t record_wall() {
    int64_t v = inner.wall();
    pending.wall.push_back(v);
    return v;
}

const ClockSource record_clock = {record_ticks, record_wall, [](uint32_t ms) { inner.sleep(ms); }};

// Records what the system delivers, and what a replay being recorded queues.
int SDLCALL record_watch(void *, SDL_Event *e) {
    if (SDL_ThreadID() == main_thread && (in_pump || injecting)) pending_events.push_back(*e);
    return 0;
}

void write(const std::string &text) {
    if (!rec_file) return;
    fputs(text.c_str(), rec_file);
    fflush(rec_file);
}

// The pads present when the program starts become the recording's pads.
void write_pads() {
    if (pads_written) return;
    pads_written = true;
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;
    std::string text;
    for (int i = 0; i < SDL_NumJoysticks() && i < 32; i++) {
        SDL_Joystick *j = SDL_JoystickOpen(i);
        if (!j) continue;
        ReplayPad p;
        const char *name = SDL_JoystickName(j);
        p.name = name ? name : "";
        p.controller = SDL_IsGameController(i);
        p.axes = SDL_JoystickNumAxes(j);
        p.buttons = SDL_JoystickNumButtons(j);
        p.hats = SDL_JoystickNumHats(j);
        pad_ids.push_back(SDL_JoystickInstanceID(j));
        text += replay_pad_text(p);
        SDL_JoystickClose(j);
    }
    write(text);
}

int pad_index(const SDL_Event &e) {
    if (e.type < SDL_JOYAXISMOTION || e.type > SDL_JOYBUTTONUP) return -1;
    if (mode == Mode::REPLAY) return e.jaxis.which;   // queued by the replay: already an index
    const SDL_JoystickID id = e.jaxis.which;
    for (size_t i = 0; i < pad_ids.size(); i++)
        if (pad_ids[i] == id) return (int)i;
    return -1;
}

void write_pending() {
    write_pads();
    std::vector<std::string> lines;
    for (const SDL_Event &e : pending_events) {
        std::string line = replay_event_format(e, pad_index(e));
        if (!line.empty()) lines.push_back(line);
    }
    write(replay_frame_text(pending, lines));
    pending = ReplayFrame();
    pending_events.clear();
}

void record_frame(int frame) {
    pending.number = frame;
    pending.has_hash = true;
    pending.hash = replay_globals_hash();
    write_pending();
    pending.number = frame + 1;
}

// A stop signal inside a slice ends the recording after the last whole
// frame, where a replay can stop too; the program's own end is an exit
// during the frame it ran in.
void record_at_exit() {
    const bool stop = stopped || orvex_stop_signalled();
    if (!stop) {
        pending.number = completed + 1;
        write_pending();
    }
    write(replay_end_text(stop ? ReplayEnd::STOP : ReplayEnd::EXIT, stop ? completed : completed + 1));
    fclose(rec_file);
    rec_file = nullptr;
}

// ---------------------------------------------------------------- replay

Recording rec;
size_t next_frame;                          // index into rec.frames of the next recorded frame
const ReplayFrame *cur;                     // the recorded frame being replayed, or null
uint64_t clock_read;                        // clock readings taken in this frame
size_t clock_run;                           // the run of cur->clock the next reading comes from
uint64_t clock_in_run;                      // readings taken from that run
size_t wall_read;                           // wall-clock readings taken in this frame
bool clock_overrun;
uint64_t last_ticks;
int64_t last_wall;
Uint8 replay_keys[KEY_SCANCODE_SLOTS];
Uint16 replay_mod;
std::map<SDL_TouchID, std::set<SDL_FingerID>> fingers;
std::vector<SDL_Joystick *> pads;

// Frames without a clock line read one whole frame later than the frame
// before at the program's rate (40 ms at 25 fps, and 40 when unpaced).
uint64_t synthetic_step() {
    int ms = fps_value > 0 ? 1000 / fps_value : 40;
    return ms > 0 ? (uint64_t)ms : 1;
}

void begin_frame(int number) {
    cur = nullptr;
    if (next_frame < rec.frames.size() && rec.frames[next_frame].number == number) cur = &rec.frames[next_frame++];
    clock_read = clock_in_run = 0;
    clock_run = wall_read = 0;
    clock_overrun = false;
    if (!cur || !cur->has_clock) last_ticks += synthetic_step();
}

uint64_t replay_ticks() {
    if (cur && cur->has_clock) {
        const std::vector<ClockReadings::Run> &runs = cur->clock.runs;
        if (clock_run < runs.size()) {
            last_ticks = runs[clock_run].value;
            if (++clock_in_run == runs[clock_run].count) clock_run++, clock_in_run = 0;
        } else {
            clock_overrun = true;
        }
        clock_read++;
    }
    return last_ticks;
}

int64_t replay_wall() {
    if (cur && wall_read < cur->wall.size()) last_wall = cur->wall[wall_read++];
    return last_wall;
}

void replay_sleep(uint32_t ms) {
    if (!fast) SDL_Delay(ms);
}

const ClockSource replay_clock = {replay_ticks, replay_wall, replay_sleep};

int SDLCALL replay_filter(void *, SDL_Event *) {
    return SDL_ThreadID() != main_thread || injecting || !in_pump;
}

struct ModKey {
    SDL_Scancode scancode;
    Uint16 mod;
    bool toggles;
};

constexpr ModKey mod_keys[] = {
    {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, false}, {SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, false},
    {SDL_SCANCODE_LCTRL, KMOD_LCTRL, false},   {SDL_SCANCODE_RCTRL, KMOD_RCTRL, false},
    {SDL_SCANCODE_LALT, KMOD_LALT, false},     {SDL_SCANCODE_RALT, KMOD_RALT, false},
    {SDL_SCANCODE_LGUI, KMOD_LGUI, false},     {SDL_SCANCODE_RGUI, KMOD_RGUI, false},
    {SDL_SCANCODE_MODE, KMOD_MODE, false},     {SDL_SCANCODE_CAPSLOCK, KMOD_CAPS, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NUM, true}, {SDL_SCANCODE_SCROLLLOCK, KMOD_SCROLL, true},
};

// The modifier state after a key event, as SDL keeps it.
void track_mod(const SDL_KeyboardEvent &k) {
    for (const ModKey &m : mod_keys) {
        if (m.scancode != k.keysym.scancode) continue;
        if (m.toggles) {
            if (k.type == SDL_KEYDOWN && !k.repeat) replay_mod ^= m.mod;
        } else if (k.type == SDL_KEYDOWN) {
            replay_mod |= m.mod;
        } else {
            replay_mod &= (Uint16)~m.mod;
        }
    }
}

void prepare_key(ReplayEvent &r) {
    SDL_KeyboardEvent &k = r.event.key;
    if (!r.sym_given) k.keysym.sym = SDL_GetKeyFromScancode(k.keysym.scancode);
    if (r.mod_given) replay_mod = k.keysym.mod;
    else track_mod(k);
    k.keysym.mod = replay_mod;
    if (k.keysym.scancode < KEY_SCANCODE_SLOTS) replay_keys[k.keysym.scancode] = k.type == SDL_KEYDOWN;
}

void prepare_finger(const SDL_TouchFingerEvent &f) {
    if (f.type == SDL_FINGERDOWN) fingers[f.touchId].insert(f.fingerId);
    else if (f.type == SDL_FINGERUP) fingers[f.touchId].erase(f.fingerId);
}

// Sets a virtual pad's control; SDL reports it at the next joystick update.
void apply_pad(const SDL_Event &e) {
    SDL_Joystick *j = (size_t)e.jaxis.which < pads.size() ? pads[e.jaxis.which] : nullptr;
    if (!j) return;
    if (rec_file) pending_events.push_back(e);   // a replay being recorded
    if (e.type == SDL_JOYAXISMOTION) SDL_JoystickSetVirtualAxis(j, e.jaxis.axis, e.jaxis.value);
    else if (e.type == SDL_JOYHATMOTION) SDL_JoystickSetVirtualHat(j, e.jhat.hat, e.jhat.value);
    else SDL_JoystickSetVirtualButton(j, e.jbutton.button, e.jbutton.state);
}

void inject_frame_events() {
    if (!cur) return;
    const Uint32 window_id = window ? SDL_GetWindowID(window) : 0;
    bool pad_moved = false;
    for (ReplayEvent r : cur->events) {
        SDL_Event &e = r.event;
        if (SDL_JOYAXISMOTION <= e.type && e.type <= SDL_JOYBUTTONUP) {
            apply_pad(e);
            pad_moved = true;
            continue;
        }
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) prepare_key(r);
        if (SDL_FINGERDOWN <= e.type && e.type <= SDL_FINGERMOTION) prepare_finger(e.tfinger);
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT || e.type == SDL_WINDOWEVENT ||
            (SDL_MOUSEMOTION <= e.type && e.type <= SDL_MOUSEWHEEL))
            e.window.windowID = window_id;   // the same place in each of these events
        injecting = true;
        SDL_PushEvent(&e);
        injecting = false;
    }
    if (pad_moved) {
        in_pump = true;
        SDL_JoystickUpdate();
        in_pump = false;
    }
}

int SDLCALL pad_rumble(void *userdata, Uint16 low, Uint16 high) {
    if (low || high) SDL_Log("replay: pad %d rumble low=%u high=%u", (int)(intptr_t)userdata, low, high);
    return 0;
}

bool attach_pads(std::string &err) {
    if (rec.pads.empty()) return true;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        err = std::string("no joystick support for the recorded pads (") + SDL_GetError() + ")";
        return false;
    }
    for (size_t i = 0; i < rec.pads.size(); i++) {
        const ReplayPad &p = rec.pads[i];
        SDL_VirtualJoystickDesc d;
        SDL_zero(d);
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = p.controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
        d.naxes = (Uint16)p.axes;
        d.nbuttons = (Uint16)p.buttons;
        d.nhats = (Uint16)p.hats;
        d.name = p.name.c_str();
        d.userdata = (void *)(intptr_t)i;
        d.Rumble = pad_rumble;
        int device = SDL_JoystickAttachVirtualEx(&d);
        SDL_Joystick *j = device < 0 ? nullptr : SDL_JoystickOpen(device);
        if (!j) {
            err = "cannot attach virtual pad " + std::to_string(i) + " (" + SDL_GetError() + ")";
            return false;
        }
        pads.push_back(j);
    }
    return true;
}

// What the recorded run did after frame `frame`.
std::string recorded_end() {
    if (rec.end == ReplayEnd::EXIT) return "ended during frame " + std::to_string(rec.end_frame);
    if (rec.end == ReplayEnd::STOP) return "went on to frame " + std::to_string(rec.end_frame);
    return rec.frames.empty() ? "has no frames" : "went on to frame " + std::to_string(rec.frames.back().number);
}

// Compares the frame just completed with the recording; `halted` when a
// hook ends the run after it (a stop signal is the user's, no departure).
void check_frame(int frame, bool halted) {
    const std::string at = "frame " + std::to_string(frame) + " diverges: ";
    if (cur && cur->has_clock && (clock_overrun || clock_read != cur->clock.total))
        diverge(at + "the program read the clock " + std::to_string(clock_read) + " times, the recorded run " +
                std::to_string(cur->clock.total));
    else if (cur && cur->has_hash && cur->hash != replay_globals_hash())
        diverge(at + "the program's globals differ from the recorded run");
    else if (halted && !(rec.end == ReplayEnd::STOP && frame == rec.end_frame))
        diverge(at + "the replayed run was stopped there, the recorded one " + recorded_end());
    else if (rec.end == ReplayEnd::EXIT && frame >= rec.end_frame)
        diverge(at + "the recorded program ended during frame " + std::to_string(rec.end_frame) +
                ", the replayed one goes on");
    else if (rec.end == ReplayEnd::NONE && next_frame >= rec.frames.size())
        diverge(source_name + " ends after frame " + std::to_string(frame) +
                " without an end line (the recording is cut short)");
}

// Ends the run at a recorded stop, and starts the next frame.
void advance_frame(int frame) {
    if (!failed && rec.end == ReplayEnd::STOP && frame >= rec.end_frame) {
        stopped = true;
        exit_value = 0;
        must_exit = 1;
    }
    begin_frame(frame + 1);
}

void replay_at_exit() {
    if (failed) return;
    if (stopped || orvex_stop_signalled() || (rec.end == ReplayEnd::EXIT && rec.end_frame == completed + 1)) return;
    report("frame " + std::to_string(completed + 1) + " diverges: the replayed program ended there, the recorded one " +
           recorded_end());
    fflush(stdout);
    fflush(stderr);
    _exit(1);
}

void hash_at_exit() { frame_hash_close(); }

// ---------------------------------------------------------------- set-up

bool start_events(std::string &err) {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) return true;
    err = std::string("cannot start SDL's events (") + SDL_GetError() + ")";
    return false;
}

bool setup_record(const char *path, const std::vector<std::string> &args, std::string &err) {
    rec_file = fopen(path, "w");
    if (!rec_file) {
        err = std::string(path) + ": cannot write (" + strerror(errno) + ")";
        return false;
    }
    if (!start_events(err)) return false;
    Recording header;
    header.args = args;
    const char *os = getenv("OS_ID");
    header.os_id_set = os != nullptr;
    header.os_id = os ? os : "";
    header.seed = mode == Mode::REPLAY && rec.has_seed ? rec.seed : DEFAULT_SEED;
    write(replay_header_text(header));
    start_random(header.seed);
    inner = clock_set_source(&record_clock);
    SDL_AddEventWatch(record_watch, nullptr);
    pending.number = 1;
    if (mode == Mode::LIVE) mode = Mode::RECORD;
    atexit(record_at_exit);
    return true;
}

bool setup_replay(const ReplaySetup &s, std::vector<std::string> &args, std::string &err) {
    source_name = s.replay;
    if (!replay_read(s.replay, rec, err)) return false;
    if (rec.has_args) args = rec.args;
    if (rec.has_os_id) {
        if (rec.os_id_set) setenv("OS_ID", rec.os_id.c_str(), 1);
        else unsetenv("OS_ID");
    }
    start_random(rec.has_seed ? rec.seed : DEFAULT_SEED);
    if (!start_events(err) || !attach_pads(err)) return false;
    SDL_SetEventFilter(replay_filter, nullptr);
    keystate = replay_keys;
    fast = s.fast;
    clock_set_source(&replay_clock);
    begin_frame(1);
    mode = Mode::REPLAY;
    atexit(replay_at_exit);
    return true;
}

// After every frame: a replay checks it against the recording (a replay
// being recorded, which turns a script into a full recording, is checked
// first), the frame hash is written or compared, the recorder writes it.
void frame_end(int frame, bool limit) {
    completed = frame;
    const bool halted = must_exit && !limit && !orvex_stop_signalled();
    stopped = limit || must_exit;
    if (mode == Mode::REPLAY) check_frame(frame, halted);
    std::string err;
    if (hashing && !failed && !frame_hash_frame(frame, err)) {
        if (mode == Mode::REPLAY) diverge(err);
        else report(err);
    }
    if (rec_file) record_frame(frame);
    if (mode == Mode::REPLAY) advance_frame(frame);
}

}  // namespace

bool replay_setup(const ReplaySetup &s, std::vector<std::string> &args, std::string &err) {
    main_thread = SDL_ThreadID();
    if (s.record || s.replay) run_options.synchronous_loads = true;
    if (s.replay && !setup_replay(s, args, err)) return false;
    if (s.frame_hash) {
        if (!frame_hash_open(s.frame_hash, s.replay != nullptr, err)) return false;
        hashing = true;
        run_options.capture_frames = true;
        atexit(hash_at_exit);
    }
    if (s.record && !setup_record(s.record, args, err)) return false;
    if (s.frame_hash || s.replay || s.record) run_options.frame_end = frame_end;
    return true;
}

void replay_pump_begin(void) {
    if (mode != Mode::LIVE) in_pump = true;
}

void replay_pump_end(void) {
    if (mode == Mode::LIVE) return;
    in_pump = false;
    if (mode != Mode::REPLAY) return;
    inject_frame_events();
    SDL_SetModState((SDL_Keymod)replay_mod);
}

bool replay_playing(void) { return mode == Mode::REPLAY; }

int replay_finger_count(SDL_TouchID device) {
    auto it = fingers.find(device);
    return it == fingers.end() ? 0 : (int)it->second.size();
}
