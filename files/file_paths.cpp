// Path utilities. Every returned string is a malloc'd copy the caller frees.
//
// Guarantees: backslashes are accepted as separators wherever a path is
// converted; a path longer than FILE_PATH_MAX - 1 characters is refused (null,
// -1 or 0 as each function reports failure), and so is a path that cannot be
// copied: a failure is never reported as success.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/file.h"

static bool fits(const char *path) { return path && strlen(path) < FILE_PATH_MAX; }

char *getfullpath(const char *path) { return fits(path) ? realpath(path, nullptr) : nullptr; }

static bool is_regular_file(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

char *whereis(const char *name) {
    const char *env = getenv("PATH");
    if (!fits(name) || !env || !*env) return nullptr;
    const char *start = env;
    while (*start) {
        const char *sep = strchr(start, ':');
        std::string dir = sep ? std::string(start, sep) : std::string(start);
        if (is_regular_file(dir.empty() ? std::string(name) : dir + "/" + name))
            return strdup(dir.c_str());
        if (!sep) break;
        start = sep + 1;
    }
    return nullptr;
}

char *dir_path_convert(const char *path) {
    if (!fits(path)) return nullptr;
    char *copy = strdup(path);
    if (copy) std::replace(copy, copy + strlen(copy), '\\', '/');
    return copy;
}

char *dir_current(void) { return getcwd(nullptr, 0); }

// Runs op on a converted copy of path; -1 when the copy cannot be made.
static int on_converted(const char *path, int (*op)(const char *)) {
    char *copy = dir_path_convert(path);
    if (!copy) {
        errno = path ? ENAMETOOLONG : EINVAL;
        return -1;
    }
    int r = op(copy);
    free(copy);
    return r;
}

int dir_change(const char *path) { return on_converted(path, chdir); }

int dir_create(const char *path) {
    return on_converted(path, [](const char *p) { return mkdir(p, 0777); });
}

int dir_delete(const char *path) { return on_converted(path, rmdir); }

int dir_deletefile(const char *path) { return on_converted(path, unlink) == 0 ? 1 : 0; }
