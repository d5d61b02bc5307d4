// Directory listing by pattern, case-insensitively, on top of glob.
//
// Guarantees: letters match in either case (outside bracket expressions,
// which are passed to glob as written); a pattern ending in "*.*" also
// matches names without a dot; matches are reported in directory order; a
// match whose path would not fit the entry's fixed fields is skipped, never
// truncated, so a reported path always names the file that matched.
#include <glob.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "files/file.h"

struct DirHandle {
    std::string pattern;     // as passed
    glob_t matches;
    size_t cursor;           // next match to report
    std::string ci_pattern;  // the pattern given to glob
    DirEntryInfo info;
};

// Length of the bracket expression starting at p ('['), or 0 when the
// bracket is a literal character.
static size_t bracket_length(const char *p) {
    size_t i = 1;
    if (p[i] == '!' || p[i] == '^') i++;
    if (p[i] == ']') i++;
    const char *close = strchr(p + i, ']');
    return close ? (size_t)(close - p) + 1 : 0;
}

static std::string case_insensitive(const char *pattern) {
    std::string out;
    for (const char *p = pattern; *p; p++) {
        size_t bracket = *p == '[' ? bracket_length(p) : 0;
        if (bracket) {
            out.append(p, bracket);
            p += bracket - 1;
        } else if (isalpha((unsigned char)*p) && (unsigned char)*p < 128) {
            out += {'[', (char)tolower(*p), (char)toupper(*p), ']'};
        } else {
            out += *p;
        }
    }
    if (out.size() > 2 && out.compare(out.size() - 3, 3, "*.*") == 0) out.resize(out.size() - 2);
    for (char &c : out)
        if (c == '\\') c = '/';
    return out;
}

DirHandle *dir_open(const char *pattern) {
    if (!pattern || strlen(pattern) >= FILE_PATH_MAX) return nullptr;
    auto *d = new DirHandle{pattern, {}, 0, case_insensitive(pattern), {}};
    if (glob(d->ci_pattern.c_str(), GLOB_ERR | GLOB_NOSORT, nullptr, &d->matches) != 0) {
        globfree(&d->matches);
        delete d;
        return nullptr;
    }
    return d;
}

static void set_time(DirTime &t, time_t when) {
    struct tm tm;
    if (!localtime_r(&when, &tm)) return;
    t = DirTime{tm.tm_sec,  tm.tm_min,  tm.tm_hour,  tm.tm_mday,         tm.tm_mon,
                tm.tm_year, tm.tm_wday, tm.tm_yday, tm.tm_isdst, (int32_t)tm.tm_gmtoff,
                tm.tm_zone};
}

// The directory part of a match, as dir_read reports it.
static std::string match_directory(const char *m) {
    const char *slash = strrchr(m, '/');
    char *cwd = dir_current();
    std::string dir = cwd ? cwd : "";
    free(cwd);
    if (!slash) return dir;
    if (m[0] == '/') return std::string(m, slash + 1);
    return dir + "/" + std::string(m, slash + 1);
}

static bool fill_entry(DirEntryInfo &info, const char *m) {
    const char *slash = strrchr(m, '/');
    const char *name = slash ? slash + 1 : m;
    std::string dir = match_directory(m);
    if (dir.size() >= FILE_PATH_MAX || strlen(name) >= FILE_PATH_MAX) return false;
    memset(&info, 0, sizeof info);
    memcpy(info.path, dir.c_str(), dir.size() + 1);
    strcpy(info.name, name);
    if (name[0] == '.') info.attributes |= DIR_ATTR_HIDDEN;
    struct stat st;
    if (stat(m, &st) != 0 && lstat(m, &st) != 0) return true;
    if (S_ISDIR(st.st_mode)) info.attributes |= DIR_ATTR_DIRECTORY;
    if ((st.st_mode & 0444) == 0) info.attributes |= DIR_ATTR_READONLY;
    info.size = (int32_t)(uint32_t)st.st_size;
    set_time(info.modified, st.st_mtime);
    set_time(info.accessed, st.st_atime);
    set_time(info.statechg, st.st_ctime);
    return true;
}

DirEntryInfo *dir_read(DirHandle *d) {
    if (!d) return nullptr;
    while (d->cursor < d->matches.gl_pathc)
        if (fill_entry(d->info, d->matches.gl_pathv[d->cursor++])) return &d->info;
    return nullptr;
}

void dir_close(DirHandle *d) {
    if (!d) return;
    globfree(&d->matches);
    delete d;
}
