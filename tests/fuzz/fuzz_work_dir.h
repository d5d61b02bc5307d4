// Shared set-up of the fuzz targets: a quiet log and a working folder of the
// target's own, removed at exit together with the one file the target leaves
// in it.
//
// A target works inside its folder only while it handles one input (an
// InWorkDir on its stack): libFuzzer reads and writes the corpus folders and
// crash files by the paths on its command line, between inputs, so relative
// paths there keep meaning the folder the run started in.
#pragma once

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

struct WorkDir {
    std::string path, file;
    int fd = -1, home_fd = -1;
};

inline WorkDir &work_dir() { static WorkDir dir; return dir; }

inline void silent_log(void *, int, SDL_LogPriority, const char *) {}

inline void remove_work_dir() {
    const WorkDir &w = work_dir();
    if (w.fd >= 0) unlinkat(w.fd, w.file.c_str(), 0);
    rmdir(w.path.c_str());
}

// Creates /tmp/<prefix>XXXXXX for the target's file `file`; false when that
// fails (the log is quiet either way).
inline bool enter_work_dir(const char *prefix, const char *file) {
    SDL_LogSetOutputFunction(silent_log, nullptr);
    std::string templ = std::string("/tmp/") + prefix + "XXXXXX";
    if (!mkdtemp(templ.data())) return false;
    WorkDir &w = work_dir();
    w.path = templ;
    w.file = file;
    w.fd = open(templ.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    w.home_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    atexit(remove_work_dir);
    return w.fd >= 0 && w.home_fd >= 0;
}

// The working folder while one input is handled; the folder the run started
// in again afterwards.
class InWorkDir {
public:
    InWorkDir() { ok_ = work_dir().fd >= 0 && fchdir(work_dir().fd) == 0; }
    ~InWorkDir() {
        if (ok_ && fchdir(work_dir().home_fd) != 0) abort();
    }
    InWorkDir(const InWorkDir &) = delete;
    InWorkDir &operator=(const InWorkDir &) = delete;
    explicit operator bool() const { return ok_; }

private:
    bool ok_ = false;
};

// Writes `size` bytes to the target's file in the working folder; false on
// failure. Call inside an InWorkDir.
inline bool write_work_file(const uint8_t *data, size_t size) {
    FILE *f = fopen(work_dir().file.c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

}  // namespace fuzz
