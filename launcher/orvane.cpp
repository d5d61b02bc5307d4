// orvane: the desktop launcher.
//
//   orvane [OPTIONS] [GAME] [ARGS...]
//
// GAME is a folder holding main.dcb, or a program image file of any name (the
// current folder when omitted); ARGS reach the program as its arguments. The
// front end only prepares the working folder, the environment and the
// argument vector; everything else happens in SDL_main.
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/file.h"
#include "core/run_options.h"

extern "C" int SDL_main(int argc, char **argv);

static const char USAGE[] =
    "Usage: orvane [OPTIONS] [GAME] [ARGS...]\n"
    "Runs a game: GAME is a folder holding main.dcb or a program image file\n"
    "(default: the current folder). ARGS are passed to the program.\n"
    "\n"
    "Options:\n"
    "  --help           show this text and exit\n"
    "  --version        show the version and exit\n"
    "  --headless       run without a screen or sound card (SDL offscreen video,\n"
    "                   dummy audio)\n"
    "  --frames N       end the run after N frames, as EXIT() would\n"
    "  --screenshot F   write the last presented frame to the PNG file F at the end\n";

static void make_headless() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    // No screen: no message box may pop up either.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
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

static bool is_directory(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes GAME's folder the working folder; a file of another name than
// main.dcb is reached through a file-layer alias.
static bool enter_game(const char *game) {
    if (is_directory(game)) {
        if (chdir(game) != 0) {
            fprintf(stderr, "orvane: cannot enter %s\n", game);
            return false;
        }
        return true;
    }
    char *full = getfullpath(game);
    if (!full) {
        fprintf(stderr, "orvane: %s: no such game folder or image\n", game);
        return false;
    }
    std::string path = full;
    free(full);
    std::string dir = path.substr(0, path.rfind('/') + 1);
    if (chdir(dir.c_str()) != 0) {
        fprintf(stderr, "orvane: cannot enter %s\n", dir.c_str());
        return false;
    }
    if (path.substr(dir.size()) != "main.dcb") file_alias("main.dcb", path.c_str());
    return true;
}

int main(int argc, char **argv) {
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; i++) {
        const char *opt = argv[i];
        if (!strcmp(opt, "--")) { i++; break; }
        if (!strcmp(opt, "--help")) { fputs(USAGE, stdout); return 0; }
        if (!strcmp(opt, "--version")) { printf("orvane %s\n", ORV_VERSION); return 0; }
        if (!strcmp(opt, "--headless")) { make_headless(); continue; }
        if (!strcmp(opt, "--frames") && i + 1 < argc) {
            run_options.frames = atoi(argv[++i]);
            continue;
        }
        if (!strcmp(opt, "--screenshot") && i + 1 < argc) {
            run_options.screenshot = absolute_path(argv[++i]);
            continue;
        }
        fprintf(stderr, "orvane: unknown option %s\n%s", opt, USAGE);
        return 2;
    }
    if (i < argc && !enter_game(argv[i++])) return 1;

    // The program sees "main.dcb" as its first argument, then ARGS.
    std::vector<char *> args;
    args.push_back(argv[0]);
    for (; i < argc; i++) args.push_back(argv[i]);
    args.push_back(nullptr);

    SDL_SetMainReady();
    return SDL_main((int)args.size() - 1, args.data());
}
