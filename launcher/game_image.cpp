// The desktop front end's search for the game (see game_image.h).
#include "launcher/game_image.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/dcb.h"
#include "files/file.h"
#include "launcher/game_source.h"

namespace {

// The names the run-time tries inside a game folder, in its order.
const char *const CANDIDATES[] = {"main.dcb", "main.dcb.dcb", "main.dcb.dat", "main.dcb.bin"};

bool is_directory(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Only regular files are opened: a FIFO or a device would block or never end.
bool is_regular(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Why the file at `path` is not a program image this run-time runs, or ""
// when its header is fine (deeper damage is reported by the loader).
std::string header_problem(const std::string &path) {
    if (!is_regular(path)) return "not a regular file";
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return strerror(errno);
    uint8_t head[12] = {};
    size_t got = fread(head, 1, sizeof head, f);
    fclose(f);
    if (got < 8 || memcmp(head, DCB_MAGIC, 8) != 0) return "not a program image";
    if (got < 12)
        return "damaged program image: truncated header: needs " + std::to_string(sizeof(ImageHeader)) +
               " bytes at offset 0, the file has " + std::to_string(got);
    uint32_t version = head[8] | head[9] << 8 | (uint32_t)head[10] << 16 | (uint32_t)head[11] << 24;
    if (version != DCB_VERSION) {
        char text[96];
        snprintf(text, sizeof text, "program image version 0x%04X unsupported (this run-time runs 0x%04X)",
                 version, DCB_VERSION);
        return text;
    }
    return "";
}

void report(const std::string &text, bool usage) {
    fprintf(stderr, "orvane: %s\n", text.c_str());
    if (usage)
        fputs("Usage: orvane [OPTIONS] [GAME] [ARGS...]  (GAME: a folder holding main.dcb, or an image file;\n"
              "default: the current folder; orvane --help lists the options)\n",
              stderr);
    // Started from a desktop rather than a terminal: nobody reads stderr.
    if (!isatty(STDERR_FILENO) && (getenv("DISPLAY") || getenv("WAYLAND_DISPLAY")))
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Orvane error", text.c_str(), nullptr);
}

// The last component of a path ("/games/pong/" -> "pong").
std::string base_name(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string current_folder() {
    char cwd[FILE_PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? cwd : ".";
}

// The folder holds a candidate whose header is fine; otherwise each
// candidate found is named with its problem.
bool check_folder(const std::string &shown) {
    std::vector<std::string> problems;
    for (const char *c : CANDIDATES) {
        if (!exists(c)) continue;
        std::string why = header_problem(c);
        if (why.empty()) return true;
        problems.push_back(shown + "/" + c + ": " + why);
    }
    if (problems.empty()) {
        report("no game in " + shown + " (looked for main.dcb, main.dcb.dcb, main.dcb.dat, main.dcb.bin)", true);
        return false;
    }
    for (const std::string &p : problems) report(p, false);
    return false;
}

bool enter_folder(const char *folder, std::string &name) {
    if (chdir(folder) != 0) {
        report(std::string("cannot enter ") + folder + ": " + strerror(errno), false);
        return false;
    }
    name = base_name(current_folder());
    return check_folder(folder);
}

bool enter_file(const char *game, std::string &name) {
    char *full = getfullpath(game);
    if (!full) {
        report(std::string(game) + ": no such game folder or image file", true);
        return false;
    }
    std::string path = full;
    free(full);
    if (!is_regular(path)) {
        report(std::string(game) + ": not a regular file or folder", false);
        return false;
    }
    bool source = game_is_source(path.c_str());
    std::string why = source ? "" : header_problem(path);
    if (!why.empty()) {
        report(std::string(game) + ": " + why, false);
        return false;
    }
    std::string dir = path.substr(0, path.rfind('/') + 1);
    if (chdir(dir.c_str()) != 0) {
        report("cannot enter " + dir + ": " + strerror(errno), false);
        return false;
    }
    std::string file = path.substr(dir.size());
    size_t dot = file.find('.');
    name = file == "main.dcb" || dot == 0 ? base_name(dir) : file.substr(0, dot);
    if (source) return game_compile_source(path.c_str());
    if (file != "main.dcb") file_alias("main.dcb", path.c_str());
    return true;
}

}  // namespace

bool game_enter(const char *game, std::string &name) {
    if (!game) return enter_folder(".", name);
    if (is_directory(game)) return enter_folder(game, name);
    return enter_file(game, name);
}
