// Shared set-up of the fuzz targets: a quiet log and a working folder of the
// target's own, entered once per process and removed at exit together with
// the one file the target leaves in it.
#pragma once

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

inline std::string &work_dir() { static std::string dir; return dir; }
inline std::string &work_file() { static std::string file; return file; }

inline void silent_log(void *, int, SDL_LogPriority, const char *) {}

inline void remove_work_dir() {
    if (chdir(work_dir().c_str()) == 0) unlink(work_file().c_str());
    if (chdir("/") == 0) rmdir(work_dir().c_str());
}

// Creates /tmp/<prefix>XXXXXX and makes it the working folder; false when
// that fails (the log is quiet either way).
inline bool enter_work_dir(const char *prefix, const char *file) {
    SDL_LogSetOutputFunction(silent_log, nullptr);
    std::string templ = std::string("/tmp/") + prefix + "XXXXXX";
    if (!mkdtemp(templ.data()) || chdir(templ.c_str()) != 0) return false;
    work_dir() = templ;
    work_file() = file;
    atexit(remove_work_dir);
    return true;
}

}  // namespace fuzz
