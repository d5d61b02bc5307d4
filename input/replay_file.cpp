// Replay files (see replay_file.h).
#include "input/replay_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

// Turns the text of a replay file into a Recording and builds the same text from its parts.
// replay_read loads the bytes and replay_parse checks the signature, the version and the final
// newline, then splits line after line and hands each to one Reader, which fills the caller's
// Recording directly. The Reader's two flags decide which lines may still come, and the first bad
// line ends the read with its number. The text builders produce pieces to be joined as header,
// pads, frames, end; another order is refused on reading.
const char REPLAY_SIGNATURE[] = "orvane-replay";

// Only the newest run can grow, so the order of readings survives: 5, 5, 7, 5 becomes the runs
// 5*2, 7, 5 with a total of 4.
void ClockReadings::add(uint64_t value, uint64_t count) {
    if (!runs.empty() && runs.back().value == value) runs.back().count += count;
    else runs.push_back({value, count});
    total += count;
}

namespace {

// A uint64_t total would need 2^16 runs of this size in one frame to overflow.
constexpr long long CLOCK_RUN_MAX = 1LL << 48;   // keeps a frame's total far from overflowing

// Reader state: where we are, what may come next.
struct Reader {
    Recording &rec;
    std::string &err;
    // Set by the first frame line and never cleared. It also decides whether a 'pad' line declares
    // a pad or is an event.
    bool in_frames = false;
    bool ended = false;

    // Returns false so that a check can report and leave in one statement. The message carries no
    // position; replay_parse puts the file name and line number in front.
    bool fail(const std::string &m) {
        err = m;
        return false;
    }
    // The pointer goes into rec.frames, so it is good only until start_frame appends the next
    // frame.
    ReplayFrame *frame() { return in_frames ? &rec.frames.back() : nullptr; }

    bool header(const ReplayLine &l) {
        if (in_frames) return fail("'" + l.words[0] + "' belongs before the first frame");
        const std::string &w = l.words[0];
        if (w == "args") {
            rec.has_args = true;
            // A bare 'args' line gives an empty list with has_args set, and a repeated line
            // replaces the earlier one.
            rec.args.assign(l.words.begin() + 1, l.words.end());
            return true;
        }
        if (w == "os_id") {
            if (l.words.size() != 2) return fail("'os_id' takes one value");
            rec.has_os_id = true;
            rec.os_id_set = l.words[1] != "none";
            rec.os_id = rec.os_id_set ? l.words[1] : "";
            return true;
        }
        if (w == "seed") {
            long long v;
            if (l.words.size() != 2 || !replay_int(l.words[1], v) || v < 0 || v >= (1LL << 48))
                return fail("'seed' takes one number from 0 to 2^48 - 1");
            rec.has_seed = true;
            rec.seed = (uint64_t)v;
            return true;
        }
        // pad "NAME" axes=N buttons=N hats=N [controller=0|1]
        ReplayPad p;
        if (l.words.size() != 2) return fail("'pad' takes a quoted name and axes=, buttons=, hats=");
        p.name = l.words[1];
        int controller = 1;
        // The counts arrive as fields in any order. An absent one keeps its default, 0 for the
        // counts and 1 for controller, and a value is stored only after its range check.
        struct { const char *name; int *value; int max; } counts[] = {
            {"axes", &p.axes, 255}, {"buttons", &p.buttons, 255}, {"hats", &p.hats, 255}, {"controller", &controller, 1}};
        for (auto &c : counts) {
            const std::string *v = l.field(c.name);
            long long n;
            if (!v) continue;
            if (!replay_int(*v, n) || n < 0 || n > c.max) return fail(std::string("bad ") + c.name + "=");
            *c.value = (int)n;
        }
        p.controller = controller != 0;
        // Pads are numbered from 0 in the order of their lines, and pad events accept the numbers
        // 0 to 31, so 32 is the most that events can address.
        if (rec.pads.size() >= 32) return fail("more than 32 pads");
        rec.pads.push_back(p);
        return true;
    }

    // Numbers must rise but may skip: 1, 2, 5 is accepted, 5 after 5 is not. The upper limit is
    // the largest int, the type of ReplayFrame::number.
    bool start_frame(const ReplayLine &l) {
        long long n;
        if (l.words.size() != 2 || !replay_int(l.words[1], n) || n < 1 || n > 2147483647LL)
            return fail("'frame' takes a frame number from 1");
        if (in_frames && n <= rec.frames.back().number)
            return fail("frame " + std::to_string(n) + " comes after frame " +
                        std::to_string(rec.frames.back().number));
        in_frames = true;
        rec.frames.emplace_back();
        rec.frames.back().number = (int)n;
        return true;
    }

    // Shared by 'clock' and 'time' lines. Several such lines in one frame add to the same lists.
    bool values(const ReplayLine &l) {
        ReplayFrame *f = frame();
        if (!f) return fail("'" + l.words[0] + "' outside a frame");
        const bool clock = l.words[0] == "clock";
        for (size_t i = 1; i < l.words.size(); i++) {
            long long v, n = 1;
            // Only clock readings may carry a repeat count, and only they must not be negative;
            // without a count n stays 1.
            if (!(clock ? clock_run(l.words[i], v, n) : replay_int(l.words[i], v)))
                return fail("bad reading '" + l.words[i] + "'");
            if (clock) f->clock.add((uint64_t)v, (uint64_t)n);
            else f->wall.push_back(v);
        }
        // Set even when the line lists no values, which tells a frame that read no clock from a
        // frame without a clock line.
        if (clock) f->has_clock = true;
        return true;
    }

    // "V" or "V*N" (N readings of V); V >= 0, N >= 1.
    static bool clock_run(const std::string &w, long long &v, long long &n) {
        // "120*3" gives v = 120 and n = 3. Without a star, find returns npos and the last substr
        // takes the whole word. "*3", "5*" and "5*2*2" fail because replay_int wants a complete
        // number on both sides.
        const size_t star = w.find('*');
        if (star != std::string::npos && (!replay_int(w.substr(star + 1), n) || n < 1 || n > CLOCK_RUN_MAX)) return false;
        return replay_int(w.substr(0, star), v) && v >= 0;
    }

    bool hash(const ReplayLine &l) {
        ReplayFrame *f = frame();
        if (!f) return fail("'hash' outside a frame");
        if (l.words.size() != 2 || !replay_hex64(l.words[1], f->hash))
            return fail("'hash' takes 16 hexadecimal digits");
        f->has_hash = true;
        return true;
    }

    // The number may lie past the last frame but not before it: after frame 10, 'end 10 exit' and
    // 'end 12 stop' pass and 'end 9 stop' fails. Zero is possible only without frames.
    bool end(const ReplayLine &l) {
        long long n;
        if (l.words.size() != 3 || !replay_int(l.words[1], n) || n < 0 || n > 2147483647LL ||
            (l.words[2] != "exit" && l.words[2] != "stop"))
            return fail("'end' takes a frame number and 'exit' or 'stop'");
        if (!rec.frames.empty() && n < rec.frames.back().number)
            return fail("the end comes before frame " + std::to_string(rec.frames.back().number));
        rec.end = l.words[2] == "exit" ? ReplayEnd::EXIT : ReplayEnd::STOP;
        rec.end_frame = (int)n;
        ended = true;
        return true;
    }

    bool event(const ReplayLine &l) {
        ReplayFrame *f = frame();
        if (!f) return fail("'" + l.words[0] + "' outside a frame");
        ReplayEvent e;
        // The parser has already written its message to err, so fail is not called here.
        if (!replay_event_parse(l, e, err)) return false;
        // SDL numbers the joystick motion and button events consecutively, so one range test
        // covers them. With two pads declared, 0 and 1 pass and 2 is refused.
        if (SDL_JOYAXISMOTION <= e.event.type && e.event.type <= SDL_JOYBUTTONUP &&
            e.event.jaxis.which >= (SDL_JoystickID)rec.pads.size())
            return fail("pad " + std::to_string(e.event.jaxis.which) + " is not declared");
        f->events.push_back(e);
        return true;
    }

    // Needs at least one word, which replay_parse checks first. A 'pad' line inside the frames
    // falls through the header test and is picked up as an event.
    bool line(const ReplayLine &l) {
        if (ended) return fail("text after the end line");
        const std::string &w = l.words[0];
        if (w == "args" || w == "os_id" || w == "seed" || (w == "pad" && !in_frames)) return header(l);
        if (w == "frame") return start_frame(l);
        if (w == "clock" || w == "time") return values(l);
        if (w == "hash") return hash(l);
        if (w == "end") return end(l);
        if (replay_is_event(l)) return event(l);
        return fail("unknown line '" + w + "'");
    }
};

}  // namespace

bool replay_parse(const std::string &text, const std::string &name, Recording &out, std::string &err) {
    // Clears what an earlier read left. After a failure it holds whatever was read before the bad
    // line.
    out = Recording();
    if (memchr(text.data(), 0, text.size())) {
        err = name + ": damaged file (NUL bytes): not a replay text";
        return false;
    }
    std::istringstream in(text);
    std::string line;
    const std::string sig = std::string(REPLAY_SIGNATURE) + " ";
    if (!std::getline(in, line) || line.compare(0, sig.size(), sig) != 0) {
        err = name + ": not a replay file (it must start with \"" + REPLAY_SIGNATURE + " " +
              std::to_string(REPLAY_VERSION) + "\")";
        return false;
    }
    long long version;
    std::string vtext = line.substr(sig.size());
    // getline removes only the '\n', so a file with CRLF line ends would otherwise fail the number
    // check. On later lines replay_split skips the '\r'.
    if (!vtext.empty() && vtext.back() == '\r') vtext.pop_back();
    if (!replay_int(vtext, version)) {
        err = name + ":1: bad version '" + vtext + "'";
        return false;
    }
    if (version != REPLAY_VERSION) {
        err = name + ": replay version " + std::to_string(version) + "; this orvane reads version " +
              std::to_string(REPLAY_VERSION);
        return false;
    }
    // A cut number can still look valid ("clock 12" out of "clock 1234"), so only the missing
    // newline shows the damage. A file that stops after a complete line is accepted, with its end
    // left at NONE.
    if (text.back() != '\n') {
        err = name + ": the last line is cut short (truncated file)";
        return false;
    }
    Reader r{out, err};
    for (int number = 2; std::getline(in, line); number++) {
        ReplayLine l;
        std::string why;
        bool ok = replay_split(line, l, why);
        // Blank and comment lines are skipped but still counted, and may even follow the end line.
        if (ok && l.words.empty() && l.fields.empty()) continue;
        // A line such as "axes=2" has a field but no word; stopping it here lets the Reader use
        // words[0] freely.
        if (ok && l.words.empty()) ok = r.fail("a line without a word");
        else if (ok) ok = r.line(l);
        else r.fail(why);
        if (!ok) {
            err = name + ":" + std::to_string(number) + ": " + err;
            return false;
        }
    }
    return true;
}

bool replay_read(const char *path, Recording &out, std::string &err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = std::string(path) + ": cannot open (" + strerror(errno) + ")";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (text.str().empty()) {
        err = std::string(path) + ": empty file: not a replay file";
        return false;
    }
    return replay_parse(text.str(), path, out, err);
}

std::string replay_header_text(const Recording &r) {
    std::string s = std::string(REPLAY_SIGNATURE) + " " + std::to_string(REPLAY_VERSION) + "\n";
    s += "args";
    // The quotes keep an argument such as "a=b" or "#1" a word; bare, it would be read as a field
    // or a comment.
    for (const std::string &a : r.args) s += " " + replay_quote(a);
    s += "\n";
    s += "os_id " + (r.os_id_set ? replay_quote(r.os_id) : std::string("none")) + "\n";
    s += "seed " + std::to_string(r.seed) + "\n";
    return s;
}

std::string replay_pad_text(const ReplayPad &p) {
    // controller= is written only for a plain joystick, since the reader takes its absence as 1.
    return "pad " + replay_quote(p.name) + " axes=" + std::to_string(p.axes) + " buttons=" + std::to_string(p.buttons) +
           " hats=" + std::to_string(p.hats) + (p.controller ? "" : " controller=0") + "\n";
}

// The clock line is written even when empty, the others only when there is something to say.
// Readings 5, 5, 7 give "clock 5*2 7". Events come from event_lines, not from f.events.
std::string replay_frame_text(const ReplayFrame &f, const std::vector<std::string> &event_lines) {
    std::string s = "frame " + std::to_string(f.number) + "\nclock";
    for (const ClockReadings::Run &r : f.clock.runs)
        s += " " + std::to_string(r.value) + (r.count > 1 ? "*" + std::to_string(r.count) : "");
    s += "\n";
    if (!f.wall.empty()) {
        s += "time";
        for (int64_t v : f.wall) s += " " + std::to_string(v);
        s += "\n";
    }
    for (const std::string &e : event_lines) s += e + "\n";
    if (f.has_hash) s += "hash " + replay_hex64_text(f.hash) + "\n";
    return s;
}

std::string replay_end_text(ReplayEnd how, int frame) {
    return "end " + std::to_string(frame) + (how == ReplayEnd::EXIT ? " exit\n" : " stop\n");
}
