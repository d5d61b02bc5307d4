// Why a file cannot be opened (see file.h, file_explain).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/file.h"

void file_explain(const char *path, char *tried, size_t tried_size, const char **why) {
    std::string p = file_alias_target(path ? path : "");
    // An empty path stays empty, so stat fails and the answer is "not found". If getcwd fails, the
    // path stays relative and stat still resolves it.
    if (!p.empty() && p[0] != '/') {
        char cwd[FILE_PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) p = std::string(cwd) + "/" + p;
    }
    // Only this copy is cut to tried_size; the checks below use the full path.
    if (tried && tried_size) snprintf(tried, tried_size, "%s", p.c_str());
    if (!why) return;
    struct stat st;
    // A strerror text belongs to the C library, so callers must not free *why.
    if (stat(p.c_str(), &st) != 0) {
        *why = errno == ENOENT || errno == ENOTDIR ? "not found" : errno == EACCES ? "permission denied"
                                                                                  : strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        *why = "is a folder";
    } else if (access(p.c_str(), R_OK) != 0) {
        *why = "permission denied";
    } else {
        *why = "cannot be read";
    }
}
