// orvane: the desktop launcher.
//
//   orvane [OPTIONS] [GAME] [ARGS...]
//
// GAME is a folder holding main.dcb, a program image file of any name, or a
// program's source (FILE.orv, compiled in memory) (the current folder when
// omitted); ARGS reach the program as its arguments. The
// front end only prepares the working folder, the environment and the
// argument vector; everything else happens in SDL_main.
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/file.h"
#include "core/orvex.h"
#include "core/run_options.h"
#include "launcher/game_image.h"
#include "input/replay.h"

extern "C" int SDL_main(int argc, char **argv);

// ---- options ------------------------------------------------------------------
//
// Every option is one row of OPTIONS: its names, the placeholder of its value
// (none for a switch), its help text and the handler that applies it. The
// usage text is made from the table; a handler returns BAD for a value it
// cannot take, DONE when the run ends here with status 0 (--help, --version).

enum class OptionResult { NEXT, BAD, DONE };

struct Option {
    const char *name;         // long name, "--frames"
    const char *short_name;   // "-h", or nullptr
    const char *value;        // placeholder of the value ("N"), nullptr: a switch
    const char *help;         // one line; "\n" continues it on an indented line
    OptionResult (*apply)(const char *value);
};

static OptionResult show_usage(const char *);
static OptionResult show_version(const char *);
static OptionResult set_headless(const char *);
static OptionResult set_frames(const char *);
static OptionResult set_trace(const char *);
static OptionResult set_screenshot(const char *);
static OptionResult set_renderer(const char *);
static OptionResult set_record(const char *);
static OptionResult set_replay(const char *);
static OptionResult set_replay_fast(const char *);
static OptionResult set_frame_hash(const char *);

static const Option OPTIONS[] = {
    {"--help", "-h", nullptr, "show this text and exit", show_usage},
    {"--version", "-v", nullptr, "show the version and exit", show_version},
    {"--headless", nullptr, nullptr,
     "run without a screen or sound card (SDL offscreen video,\ndummy audio, OpenAL's null output unless ALSOFT_DRIVERS\nnames another)", set_headless},
    {"--frames", nullptr, "N", "end the run after N frames of the program (N >= 1), as\nEXIT() would",
     set_frames},
    {"--trace", nullptr, "N",
     "trace level 0-3 (0: source lines in errors and the console,\nno trace); default: 1 for an image "
     "with debug data, else 0",
     set_trace},
    {"--screenshot", nullptr, "F", "write the last presented frame to the PNG file F at the end",
     set_screenshot},
    {"--renderer", nullptr, "R",
     "software, opengl, opengles2 or auto (desktop OpenGL first);\ndefault: ORVANE_RENDERER, else software "
     "with --headless\nand auto with a screen",
     set_renderer},
    {"--record", nullptr, "F", "record the run's input, clock and seeds into the replay file F", set_record},
    {"--replay", nullptr, "F", "replay the recording F instead of live input (status 1 when\nthe run departs from it)",
     set_replay},
    {"--replay-fast", nullptr, nullptr, "replay without the recorded pauses", set_replay_fast},
    {"--frame-hash", nullptr, "F",
     "write a hash of the screen and globals per frame to F; with\n--replay an existing F is compared instead",
     set_frame_hash},
};

static void print_usage(FILE *out) {
    fputs("Usage: orvane [OPTIONS] [GAME] [ARGS...]\n"
          "Runs a game: GAME is a folder holding main.dcb, a program image file or a\n"
          "program's source FILE.orv (default: the current folder). ARGS are passed\n"
          "to the program.\n"
          "\n"
          "Options:\n",
          out);
    for (const Option &o : OPTIONS) {
        std::string names = o.short_name ? std::string(o.short_name) + ", " + o.name : std::string("    ") + o.name;
        if (o.value) names += std::string(" ") + o.value;
        fprintf(out, "  %-20s ", names.c_str());
        for (const char *p = o.help; *p; p++) {
            fputc(*p, out);
            if (*p == '\n') fprintf(out, "%23s", "");
        }
        fputc('\n', out);
    }
}

// A whole decimal number within [lo, hi].
static bool parse_int(const char *text, long lo, long hi, int *out) {
    if (!*text) return false;
    char *end;
    errno = 0;
    long v = strtol(text, &end, 10);
    if (*end || errno || v < lo || v > hi) return false;
    *out = (int)v;
    return true;
}

static OptionResult show_usage(const char *) {
    print_usage(stdout);
    return OptionResult::DONE;
}

static OptionResult show_version(const char *) {
    printf("orvane %s\n", ORV_VERSION);
    return OptionResult::DONE;
}

static OptionResult set_frames(const char *value) {
    return parse_int(value, 1, INT_MAX, &run_options.frames) ? OptionResult::NEXT : OptionResult::BAD;
}

static OptionResult set_trace(const char *value) {
    return parse_int(value, 0, 3, &run_options.trace) ? OptionResult::NEXT : OptionResult::BAD;
}

static const char *absolute_path(const char *path);


static ReplaySetup replay_setup_options;

// A path option's value, made absolute (the game runs in its own folder).
static OptionResult set_path(const char *value, const char **out) {
    if (!*value) return OptionResult::BAD;
    *out = strdup(absolute_path(value));
    return OptionResult::NEXT;
}

static OptionResult set_screenshot(const char *value) { return set_path(value, &run_options.screenshot); }
static OptionResult set_record(const char *value) { return set_path(value, &replay_setup_options.record); }
static OptionResult set_replay(const char *value) { return set_path(value, &replay_setup_options.replay); }
static OptionResult set_frame_hash(const char *value) { return set_path(value, &replay_setup_options.frame_hash); }

static OptionResult set_replay_fast(const char *) {
    replay_setup_options.fast = true;
    return OptionResult::NEXT;
}

static OptionResult set_renderer(const char *value) {
    for (const char *name : {"software", "opengl", "opengles2", "auto"})
        if (!strcmp(value, name)) {
            run_options.renderer = name;
            return OptionResult::NEXT;
        }
    return OptionResult::BAD;
}

static const Option *find_option(const std::string &name) {
    for (const Option &o : OPTIONS)
        if (name == o.name || (o.short_name && name == o.short_name)) return &o;
    return nullptr;
}

static int usage_error(const char *fmt, const char *a, const char *b = "") {
    fprintf(stderr, "orvane: ");
    fprintf(stderr, fmt, a, b);
    fputs("\n\n", stderr);
    print_usage(stderr);
    return 2;
}

// Applies the options at the front of argv ("--" ends them; "--name=value"
// and "--name value" both work). Returns the index of the first argument
// after them, or -status when the run ends here.
static int parse_options(int argc, char **argv) {
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1]; i++) {
        std::string arg = argv[i];
        if (arg == "--") return i + 1;
        std::string name = arg;
        const char *value = nullptr;
        size_t eq = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = argv[i] + eq + 1;
        }
        const Option *o = find_option(name);
        if (!o) return -usage_error("unknown option %s", name.c_str());
        if (o->value && !value) {
            if (i + 1 >= argc) return -usage_error("%s needs a value %s", o->name, o->value);
            value = argv[++i];
        } else if (!o->value && value) {
            return -usage_error("%s takes no value", o->name);
        }
        switch (o->apply(value ? value : "")) {
            case OptionResult::NEXT: break;
            case OptionResult::DONE: return -0;
            case OptionResult::BAD: return -usage_error("%s: invalid value '%s'", o->name, value);
        }
    }
    return i;
}

// ---- game folder and environment --------------------------------------------

static OptionResult set_headless(const char *) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);   // an explicit OpenAL backend (the wave writer) is kept
    // No screen: no message box may pop up either.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    return OptionResult::NEXT;
}

// The game runs in its own folder, so paths given on the command line are
// made absolute first.
static const char *absolute_path(const char *path) {
    if (path[0] == '/') return path;
    static std::string full;
    char cwd[FILE_PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    full = std::string(cwd) + "/" + path;
    return full.c_str();
}

int main(int argc, char **argv) {
    int i = parse_options(argc, argv);
    if (i <= 0) return -i;
    // ORVANE_EXACT set to anything but "" or "0": no fused instructions,
    // every instruction checked on its own (to compare with a normal run).
    const char *exact = getenv("ORVANE_EXACT");
    run_options.exact = exact && *exact && strcmp(exact, "0") != 0;
    if (replay_setup_options.fast && !replay_setup_options.replay)
        return usage_error("%s needs %s", "--replay-fast", "--replay");
    static std::string game_name;
    if (!game_enter(i < argc ? argv[i++] : nullptr, game_name)) return 1;
    appname = game_name.data();   // the window's title until the program sets one

    // The program sees "main.dcb" as its first argument, then ARGS (in a
    // replay: the recorded arguments).
    std::vector<std::string> program_args = {"main.dcb"};
    for (; i < argc; i++) program_args.push_back(argv[i]);
    std::string err;
    if (!replay_setup(replay_setup_options, program_args, err)) {
        fprintf(stderr, "orvane: %s\n", err.c_str());
        return 1;
    }
    std::vector<char *> args;
    for (std::string &a : program_args) args.push_back(a.data());
    args.push_back(nullptr);

    SDL_SetMainReady();
    int status = SDL_main((int)args.size() - 1, args.data());
    return status < 0 ? 1 : status;   // the image could not be loaded
}
