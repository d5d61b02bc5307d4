// Text form of replay files (see replay_text.h).
#include "input/replay_text.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Converts between lines of replay text and SDL events, and holds the strict number and string
// readers this needs. On reading, replay_split cuts a line into words and name=value fields, the
// first word selects a parser from event_kinds, and that parser fills an event that
// replay_event_parse has zeroed, checking its input through Args. On writing, replay_event_format
// produces the line for a live event. The two directions share the window names and the scancode
// spelling, so a change to one side needs the matching change on the other. Nothing is kept
// between calls.
bool read_quoted(const std::string &t, size_t &i, std::string &out, std::string &err) {
    // i enters on the opening quote and leaves just past the closing one, where replay_split goes
    // on.
    for (i++; i < t.size(); i++) {
        char c = t[i];
        if (c == '"') {
            i++;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= t.size()) break;
        switch (t[i]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'x': {
            long long v;
            // i stands on the 'x' and exactly two hex digits must follow: "\x41" is read as 0x41,
            // the letter A. The "0x" prefix makes replay_int use base 16.
            if (i + 2 >= t.size() || !replay_int("0x" + t.substr(i + 1, 2), v)) {
                err = "bad \\x escape";
                return false;
            }
            out += (char)v;
            // Moves to the second digit; the loop's own step then passes it.
            i += 2;
            break;
        }
        default: err = std::string("unknown escape \\") + t[i]; return false;
        }
    }
    err = "unterminated string";
    return false;
}

// Scancode names are SDL's with blanks written as '_' ("Left_Shift").
std::string scancode_word(SDL_Scancode sc) {
    // A blank would cut the name into two words, and parse_key accepts exactly one word for the
    // key.
    std::string name = SDL_GetScancodeName(sc);
    if (name.empty()) return std::to_string((int)sc);
    for (char &c : name)
        if (c == ' ') c = '_';
    return name;
}

// A scancode's name, or its number for scancodes without a name.
bool scancode_from_word(const std::string &w, SDL_Scancode &out) {
    std::string name = w;
    for (char &c : name)
        if (c == '_') c = ' ';
    // Names are tried before numbers, so the word "1" means the key labelled 1, which is scancode
    // 30.
    out = SDL_GetScancodeFromName(name.c_str());
    if (out != SDL_SCANCODE_UNKNOWN) return true;
    long long n;
    if (!replay_int(w, n) || n <= 0 || n >= SDL_NUM_SCANCODES) return false;
    out = (SDL_Scancode)n;
    return true;
}

struct WindowName {
    const char *name;
    Uint8 id;
};

// Used in both directions: parse_window searches by name and window_word by id. These names stand
// in recorded files, so renaming one makes older recordings unreadable.
constexpr WindowName window_names[] = {
    {"shown", SDL_WINDOWEVENT_SHOWN},         {"hidden", SDL_WINDOWEVENT_HIDDEN},
    {"exposed", SDL_WINDOWEVENT_EXPOSED},     {"moved", SDL_WINDOWEVENT_MOVED},
    {"resized", SDL_WINDOWEVENT_RESIZED},     {"size_changed", SDL_WINDOWEVENT_SIZE_CHANGED},
    {"minimized", SDL_WINDOWEVENT_MINIMIZED}, {"maximized", SDL_WINDOWEVENT_MAXIMIZED},
    {"restored", SDL_WINDOWEVENT_RESTORED},   {"enter", SDL_WINDOWEVENT_ENTER},
    {"leave", SDL_WINDOWEVENT_LEAVE},         {"focus_gained", SDL_WINDOWEVENT_FOCUS_GAINED},
    {"focus_lost", SDL_WINDOWEVENT_FOCUS_LOST}, {"close", SDL_WINDOWEVENT_CLOSE},
    {"take_focus", SDL_WINDOWEVENT_TAKE_FOCUS}, {"hit_test", SDL_WINDOWEVENT_HIT_TEST},
    {"icc_changed", SDL_WINDOWEVENT_ICCPROF_CHANGED}, {"display_changed", SDL_WINDOWEVENT_DISPLAY_CHANGED},
};

// Checked access to the words and fields of one event line; failures leave
// a message in `err`.
struct Args {
    const ReplayLine &line;
    std::string &err;

    // n includes the event word itself, hence n - 1 in the message: count(3) on a key line says it
    // takes 2 values. Call this before integer, real or choice, which index the words without a
    // bounds check.
    bool count(size_t n) {
        if (line.words.size() == n) return true;
        err = "'" + line.words[0] + "' takes " + std::to_string(n - 1) + " values";
        return false;
    }
    // Both limits are inclusive. out may have been overwritten even when the range test fails.
    bool integer(size_t i, long long lo, long long hi, long long &out) {
        if (replay_int(line.words[i], out) && out >= lo && out <= hi) return true;
        err = "bad number '" + line.words[i] + "'";
        return false;
    }
    bool real(size_t i, double &out) {
        if (replay_float(line.words[i], out)) return true;
        err = "bad number '" + line.words[i] + "'";
        return false;
    }
    bool choice(size_t i, const char *a, const char *b, bool &is_a) {
        is_a = line.words[i] == a;
        if (is_a || line.words[i] == b) return true;
        err = "expected '" + std::string(a) + "' or '" + b + "', not '" + line.words[i] + "'";
        return false;
    }
    // An optional integer field; keeps `out` when absent.
    template <typename T>
    bool opt_int(const char *name, long long lo, long long hi, T &out) {
        // The caller's limits must fit T because the value is narrowed after the check, as with 0
        // to 0xFFFF for the 16-bit mod.
        const std::string *v = line.field(name);
        if (!v) return true;
        long long n;
        if (!replay_int(*v, n) || n < lo || n > hi) {
            err = "bad value for " + std::string(name) + "=";
            return false;
        }
        out = (T)n;
        return true;
    }
    bool opt_float(const char *name, float &out) {
        const std::string *v = line.field(name);
        if (!v) return true;
        double d;
        if (!replay_float(*v, d)) {
            err = "bad value for " + std::string(name) + "=";
            return false;
        }
        out = (float)d;
        return true;
    }
};

constexpr long long I32_MIN = -2147483648LL, I32_MAX = 2147483647LL;

bool parse_key(Args a, ReplayEvent &out) {
    SDL_KeyboardEvent &k = out.event.key;
    bool down;
    if (!a.count(3) || !a.choice(1, "down", "up", down)) return false;
    k.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    k.state = down ? SDL_PRESSED : SDL_RELEASED;
    if (!scancode_from_word(a.line.words[2], k.keysym.scancode)) {
        a.err = "unknown key '" + a.line.words[2] + "'";
        return false;
    }
    // The event alone cannot tell sym=0 from no sym at all, since both leave a zero; these flags
    // keep the difference.
    out.sym_given = a.line.field("sym") != nullptr;
    out.mod_given = a.line.field("mod") != nullptr;
    return a.opt_int("sym", I32_MIN, I32_MAX, k.keysym.sym) && a.opt_int("mod", 0, 0xFFFF, k.keysym.mod) &&
           a.opt_int("repeat", 0, 255, k.repeat);
}

bool parse_text(Args a, ReplayEvent &out) {
    if (!a.count(2)) return false;
    const std::string &t = a.line.words[1];
    // One byte of SDL's fixed buffer is needed for the terminating NUL, which the copy below
    // includes. Longer text is refused rather than cut, as a cut could split a UTF-8 character.
    if (t.size() >= sizeof out.event.text.text) {
        a.err = "text longer than " + std::to_string(sizeof out.event.text.text - 1) + " bytes";
        return false;
    }
    out.event.type = SDL_TEXTINPUT;
    memcpy(out.event.text.text, t.c_str(), t.size() + 1);
    return true;
}

bool parse_motion(Args a, ReplayEvent &out) {
    SDL_MouseMotionEvent &m = out.event.motion;
    long long x, y;
    if (!a.count(3) || !a.integer(1, I32_MIN, I32_MAX, x) || !a.integer(2, I32_MIN, I32_MAX, y)) return false;
    m.type = SDL_MOUSEMOTION;
    m.x = (Sint32)x;
    m.y = (Sint32)y;
    return a.opt_int("dx", I32_MIN, I32_MAX, m.xrel) && a.opt_int("dy", I32_MIN, I32_MAX, m.yrel) &&
           a.opt_int("state", 0, 0xFFFFFFFFLL, m.state);
}

bool parse_button(Args a, ReplayEvent &out) {
    SDL_MouseButtonEvent &b = out.event.button;
    bool down;
    long long n, x, y;
    if (!a.count(5) || !a.choice(1, "down", "up", down) || !a.integer(2, 1, 255, n) ||
        !a.integer(3, I32_MIN, I32_MAX, x) || !a.integer(4, I32_MIN, I32_MAX, y))
        return false;
    b.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    b.state = down ? SDL_PRESSED : SDL_RELEASED;
    b.button = (Uint8)n;
    b.x = (Sint32)x;
    b.y = (Sint32)y;
    // The default has to be set before opt_int, which leaves the value alone when the field is
    // absent.
    b.clicks = 1;
    return a.opt_int("clicks", 0, 255, b.clicks);
}

bool parse_wheel(Args a, ReplayEvent &out) {
    SDL_MouseWheelEvent &w = out.event.wheel;
    long long x, y;
    if (!a.count(3) || !a.integer(1, I32_MIN, I32_MAX, x) || !a.integer(2, I32_MIN, I32_MAX, y)) return false;
    w.type = SDL_MOUSEWHEEL;
    w.x = (Sint32)x;
    w.y = (Sint32)y;
    // The line holds whole steps only, so the precise fields repeat them for code that reads those
    // instead.
    w.preciseX = (float)x;
    w.preciseY = (float)y;
    w.direction = SDL_MOUSEWHEEL_NORMAL;
    return a.opt_int("direction", 0, 1, w.direction);
}

bool parse_finger(Args a, ReplayEvent &out) {
    SDL_TouchFingerEvent &f = out.event.tfinger;
    long long id;
    double x, y;
    if (!a.count(5) || !a.integer(2, -(1LL << 62), 1LL << 62, id) || !a.real(3, x) || !a.real(4, y)) return false;
    const std::string &what = a.line.words[1];
    if (what == "down") f.type = SDL_FINGERDOWN;
    else if (what == "up") f.type = SDL_FINGERUP;
    else if (what == "motion") f.type = SDL_FINGERMOTION;
    else {
        a.err = "expected 'down', 'up' or 'motion', not '" + what + "'";
        return false;
    }
    f.fingerId = (SDL_FingerID)id;
    f.x = (float)x;
    f.y = (float)y;
    // Defaults for a short line: full pressure while the finger is down, none when it lifts, and
    // touch device 1. The optional fields below may replace them.
    f.pressure = f.type == SDL_FINGERUP ? 0.0f : 1.0f;
    f.touchId = 1;
    return a.opt_float("pressure", f.pressure) && a.opt_float("dx", f.dx) && a.opt_float("dy", f.dy) &&
           a.opt_int("touch", -(1LL << 62), 1LL << 62, f.touchId);
}

bool parse_window(Args a, ReplayEvent &out) {
    SDL_WindowEvent &w = out.event.window;
    // Either both numbers or neither: "window moved 10 20" and "window shown" pass, a single
    // number does not. Left out, both are 0.
    if (a.line.words.size() != 2 && a.line.words.size() != 4) {
        a.err = "'window' takes a name and two optional numbers";
        return false;
    }
    w.type = SDL_WINDOWEVENT;
    const WindowName *found = nullptr;
    for (const WindowName &n : window_names)
        if (a.line.words[1] == n.name) found = &n;
    if (!found) {
        a.err = "unknown window event '" + a.line.words[1] + "'";
        return false;
    }
    w.event = found->id;
    long long d1 = 0, d2 = 0;
    if (a.line.words.size() == 4 && (!a.integer(2, I32_MIN, I32_MAX, d1) || !a.integer(3, I32_MIN, I32_MAX, d2)))
        return false;
    w.data1 = (Sint32)d1;
    w.data2 = (Sint32)d2;
    return true;
}

bool parse_quit(Args a, ReplayEvent &out) {
    if (!a.count(1)) return false;
    out.event.type = SDL_QUIT;
    return true;
}

// Only the general range of the pad number is checked here; whether that pad was declared is known
// to the Reader, which checks it afterwards.
bool parse_pad(Args a, ReplayEvent &out) {
    long long pad, n, v;
    if (!a.count(5) || !a.integer(2, 0, 31, pad) || !a.integer(3, 0, 255, n)) return false;
    const std::string &what = a.line.words[1];
    SDL_Event &e = out.event;
    if (what == "axis") {
        if (!a.integer(4, -32768, 32767, v)) return false;
        e.type = SDL_JOYAXISMOTION;
        e.jaxis.axis = (Uint8)n;
        e.jaxis.value = (Sint16)v;
    } else if (what == "button") {
        if (!a.integer(4, 0, 1, v)) return false;
        e.type = v ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        e.jbutton.button = (Uint8)n;
        e.jbutton.state = v ? SDL_PRESSED : SDL_RELEASED;
    } else if (what == "hat") {
        // A hat value is a set of four direction bits, so 15 is the largest.
        if (!a.integer(4, 0, 15, v)) return false;
        e.type = SDL_JOYHATMOTION;
        e.jhat.hat = (Uint8)n;
        e.jhat.value = (Uint8)v;
    } else {
        a.err = "expected 'axis', 'button' or 'hat', not '" + what + "'";
        return false;
    }
    e.jaxis.which = (SDL_JoystickID)pad;   // `which` sits at the same place in every joystick event
    return true;
}

struct EventKind {
    const char *word;
    bool (*parse)(Args, ReplayEvent &);
};

// A new kind of event needs a row here and a case in replay_event_format. The words must differ
// from the header and frame words, which the Reader tests first.
constexpr EventKind event_kinds[] = {
    {"key", parse_key},       {"text", parse_text},     {"motion", parse_motion}, {"button", parse_button},
    {"wheel", parse_wheel},   {"finger", parse_finger}, {"window", parse_window}, {"quit", parse_quit},
    {"pad", parse_pad},
};

// Serves both replay_is_event and replay_event_parse, so the two agree on what an event is.
const EventKind *find_kind(const ReplayLine &line) {
    if (line.words.empty()) return nullptr;
    for (const EventKind &k : event_kinds)
        if (line.words[0] == k.word) return &k;
    return nullptr;
}

std::string fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char *format, ...) {
    // Longer results are cut to 255 characters. Text input, which can grow when escaped, is
    // therefore joined with replay_quote instead of passing through here.
    char buf[256];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
}

// Shortest text that reads back as the same float.
std::string real_word(float v) {
    char buf[32];
    // Nine significant digits are enough to tell any two floats apart: 0.1f is written as
    // 0.100000001 and reads back unchanged.
    snprintf(buf, sizeof buf, "%.9g", (double)v);
    return buf;
}

const char *window_word(Uint8 id) {
    for (const WindowName &n : window_names)
        if (n.id == id) return n.name;
    return nullptr;
}

}  // namespace

// The first of several fields with the same name wins. The pointer goes into this line and is good
// only while the line lives unchanged.
const std::string *ReplayLine::field(const char *name) const {
    for (const auto &f : fields)
        if (f.first == name) return &f.second;
    return nullptr;
}

bool replay_split(const std::string &t, ReplayLine &out, std::string &err) {
    out = ReplayLine();
    size_t i = 0;
    while (i < t.size()) {
        char c = t[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
            continue;
        }
        // A comment starts only where a new word could start: "a#b" is one word, and a '#' inside
        // quotes is kept.
        if (c == '#') break;
        // Quoted text becomes a word even if it is empty or contains '='.
        if (c == '"') {
            std::string s;
            if (!read_quoted(t, i, s, err)) return false;
            out.words.push_back(s);
            continue;
        }
        // A bare word runs to the next blank, so quotes inside it have no effect: x="a b" is cut
        // at the blank.
        size_t end = t.find_first_of(" \t\r", i);
        std::string w = t.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? t.size() : end;
        size_t eq = w.find('=');
        // Splits at the first '=' only: "a=b=c" is the field a with the value "b=c".
        if (eq != std::string::npos) out.fields.emplace_back(w.substr(0, eq), w.substr(eq + 1));
        else out.words.push_back(w);
    }
    return true;
}

std::string replay_quote(const std::string &s) {
    std::string out = "\"";
    // The bytes must be unsigned: where char is signed, those from 0x80 up would compare as below
    // 0x20 and be escaped. This way UTF-8 text is copied as it is.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 0x20 || c == 0x7F) {
            out += fmt("\\x%02X", c);
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

// Accepts an optional sign, then decimal digits or 0x and hex digits, and nothing after them:
// "-0x10" is -16, "010" is 10, and "0x" or "5 " is refused. out is changed only on success.
bool replay_int(const std::string &s, long long &out) {
    const char *b = s.c_str(), *e = b + s.size();
    int base = 10;
    bool neg = false;
    if (b < e && (*b == '-' || *b == '+')) neg = *b++ == '-';
    // More than two characters are required so that a digit follows the prefix.
    if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) {
        base = 16;
        b += 2;
    }
    unsigned long long v;
    auto r = std::from_chars(b, e, v, base);
    if (b == e || r.ec != std::errc() || r.ptr != e || v > (1ULL << 63)) return false;
    if (!neg && v == (1ULL << 63)) return false;
    out = neg ? -(long long)v : (long long)v;
    return true;
}

bool replay_float(const std::string &s, double &out) {
    if (s.empty()) return false;
    char *end = nullptr;
    out = strtod(s.c_str(), &end);
    // The whole string must be used up, so "1.5x" fails. NaN is the one value that differs from
    // itself. out is written even on failure.
    return end == s.c_str() + s.size() && out == out;   // no NaN
}

bool replay_hex64(const std::string &s, uint64_t &out) {
    // The fixed length makes a shortened hash an error instead of a smaller number. A 0x prefix is
    // not accepted.
    if (s.size() != 16) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out, 16);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string replay_hex64_text(uint64_t v) { return fmt("%016llx", (unsigned long long)v); }

bool replay_is_event(const ReplayLine &line) { return find_kind(line) != nullptr; }

bool replay_event_parse(const ReplayLine &line, ReplayEvent &out, std::string &err) {
    const EventKind *k = find_kind(line);
    if (!k) {
        err = line.words.empty() ? "empty event" : "unknown event '" + line.words[0] + "'";
        return false;
    }
    out = ReplayEvent();
    // Clears the whole union, so whichever event type the parser picks, an optional field missing
    // from the line reads as 0.
    SDL_zero(out.event);
    return k->parse(Args{line, err}, out);
}

// pad is the number used in the recording, not SDL's own joystick id in the event, and matters
// only for joystick events. An empty result means the event has no text form or belongs to a
// joystick with a negative pad number.
std::string replay_event_format(const SDL_Event &e, int pad) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // sym and mod are written even when 0, so that parsing sets sym_given and mod_given. Any
        // non-zero repeat becomes 1.
        return fmt("key %s %s sym=%d mod=0x%04X%s", e.type == SDL_KEYDOWN ? "down" : "up",
                   scancode_word(e.key.keysym.scancode).c_str(), (int)e.key.keysym.sym, (unsigned)e.key.keysym.mod,
                   e.key.repeat ? " repeat=1" : "");
    case SDL_TEXTINPUT: return "text " + replay_quote(e.text.text);
    case SDL_MOUSEMOTION:
        return fmt("motion %d %d dx=%d dy=%d state=%u", (int)e.motion.x, (int)e.motion.y, (int)e.motion.xrel,
                   (int)e.motion.yrel, (unsigned)e.motion.state);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return fmt("button %s %d %d %d clicks=%d", e.type == SDL_MOUSEBUTTONDOWN ? "down" : "up", e.button.button,
                   (int)e.button.x, (int)e.button.y, e.button.clicks);
    case SDL_MOUSEWHEEL:
        return fmt("wheel %d %d%s", (int)e.wheel.x, (int)e.wheel.y,
                   e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? " direction=1" : "");
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        const char *what = e.type == SDL_FINGERDOWN ? "down" : e.type == SDL_FINGERUP ? "up" : "motion";
        // Pressure and touch are always written, because the parser's defaults for them are not
        // simply 0.
        return fmt("finger %s %lld %s %s pressure=%s dx=%s dy=%s touch=%lld", what, (long long)e.tfinger.fingerId,
                   real_word(e.tfinger.x).c_str(), real_word(e.tfinger.y).c_str(),
                   real_word(e.tfinger.pressure).c_str(), real_word(e.tfinger.dx).c_str(),
                   real_word(e.tfinger.dy).c_str(), (long long)e.tfinger.touchId);
    }
    case SDL_WINDOWEVENT: {
        const char *name = window_word(e.window.event);
        if (!name) return "";
        // One non-zero number is enough to write both, as in "window moved 0 20"; two zeros are
        // left out and come back as zeros.
        if (e.window.data1 || e.window.data2) return fmt("window %s %d %d", name, (int)e.window.data1, (int)e.window.data2);
        return fmt("window %s", name);
    }
    case SDL_QUIT: return "quit";
    case SDL_JOYAXISMOTION:
        return pad < 0 ? "" : fmt("pad axis %d %d %d", pad, e.jaxis.axis, (int)e.jaxis.value);
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        return pad < 0 ? "" : fmt("pad button %d %d %d", pad, e.jbutton.button, e.jbutton.state ? 1 : 0);
    case SDL_JOYHATMOTION:
        return pad < 0 ? "" : fmt("pad hat %d %d %d", pad, e.jhat.hat, (int)e.jhat.value);
    default: return "";
    }
}
