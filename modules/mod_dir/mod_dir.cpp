// mod_dir: directory functions over the file layer.
//
// Guarantees: listings are reached only through live handles; `fileinfo` is
// written only when its fixup is bound to 40 bytes of VM memory, and its
// string members always hold exactly one reference of this module each.
#include "modules/mod_dir/mod_dir.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/fixup.h"
#include "files/file.h"
#include "core/handles.h"
#include "modules/native_args.h"

DlVarFixup mod_dir_globals_fixup[] = {
    {"fileinfo", 0, -1, -1},
    {nullptr, 0, 0, 0},
};

namespace {

// Word positions inside `fileinfo`.
enum {
    FI_PATH, FI_NAME, FI_DIRECTORY, FI_HIDDEN, FI_READONLY, FI_SIZE,
    FI_CREATED, FI_MODIFIED, FI_ACCESSED, FI_STATECHG, FI_WORDS
};

HandleTable<DirHandle> &listings() {
    static HandleTable<DirHandle> table;
    return table;
}

struct GlobState {
    DirHandle *listing = nullptr;
    std::string pattern;
    bool open = false;  // a listing was requested for `pattern`
};
GlobState glob_state;

uint8_t *fileinfo_words() {
    const DlVarFixup &fx = mod_dir_globals_fixup[0];
    if (fx.size < FI_WORDS * 4) return nullptr;
    return fixup_global_bytes(fx, FI_WORDS * 4);
}

// "%d/%m/%Y %H:%M:S" (a literal S closes it), at most 19 characters.
std::string format_time(const DirTime &t) {
    struct tm tm = {};
    tm.tm_sec = t.sec;
    tm.tm_min = t.min;
    tm.tm_hour = t.hour;
    tm.tm_mday = t.mday;
    tm.tm_mon = t.mon;
    tm.tm_year = t.year;
    tm.tm_wday = t.wday;
    tm.tm_yday = t.yday;
    tm.tm_isdst = t.isdst;
    char buf[20];
    const size_t n = strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:S", &tm);
    return std::string(buf, n);
}

void set_word(uint8_t *fi, int word, int32_t value) { memcpy(fi + 4 * word, &value, 4); }

// Stores a new string in a member, releasing the one it held.
void set_string(uint8_t *fi, int word, const std::string &text) {
    int32_t old;
    memcpy(&old, fi + 4 * word, 4);
    set_word(fi, word, string_result(text));
    string_discard(old);
}

// Next entry of `d` into `fileinfo`; the entry's name (one reference for the
// caller), or an empty string when the listing is exhausted.
int read_entry(DirHandle *d) {
    const DirEntryInfo *e = d ? dir_read(d) : nullptr;
    if (!e) return string_result("");
    if (uint8_t *fi = fileinfo_words()) {
        set_string(fi, FI_PATH, e->path);
        set_string(fi, FI_NAME, e->name);
        set_word(fi, FI_DIRECTORY, (e->attributes & DIR_ATTR_DIRECTORY) ? 1 : 0);
        set_word(fi, FI_HIDDEN, (e->attributes & DIR_ATTR_HIDDEN) ? 1 : 0);
        set_word(fi, FI_READONLY, (e->attributes & DIR_ATTR_READONLY) ? 1 : 0);
        set_word(fi, FI_SIZE, e->size);
        set_string(fi, FI_CREATED, "");
        set_string(fi, FI_MODIFIED, format_time(e->modified));
        set_string(fi, FI_ACCESSED, format_time(e->accessed));
        set_string(fi, FI_STATECHG, format_time(e->statechg));
    }
    return string_result(e->name);
}

// A heap path from the platform (freed with `release`) as a string result.
template <typename F>
int owned_path_result(char *path, F release) {
    const int id = string_result(path ? path : "");
    if (path) release(path);
    return id;
}

}  // namespace

int moddir_cd(Instance *, int *) {
    return owned_path_result(dir_current(), free);
}

// CD(path): the new working directory, or an empty string when the change fails.
int moddir_chdir_result(Instance *, int *params) {
    StringArg path(params[0]);
    if (dir_change(path.text()) != 0) return string_result("");
    return owned_path_result(dir_current(), free);
}

int moddir_chdir(Instance *, int *params) {
    StringArg path(params[0]);
    return dir_change(path.text());
}

int moddir_mkdir(Instance *, int *params) {
    StringArg path(params[0]);
    return dir_create(path.text());
}

int moddir_rmdir(Instance *, int *params) {
    StringArg path(params[0]);
    return dir_delete(path.text());
}

int moddir_rm(Instance *, int *params) {
    StringArg path(params[0]);
    return dir_deletefile(path.text());
}

int moddir_glob(Instance *, int *params) {
    StringArg pattern(params[0]);
    if (!glob_state.open || glob_state.pattern != pattern.text()) {
        if (glob_state.listing) dir_close(glob_state.listing);
        glob_state.pattern = pattern.text();
        glob_state.listing = dir_open(pattern.text());
        glob_state.open = true;
    }
    return read_entry(glob_state.listing);
}

int moddir_open(Instance *, int *params) {
    StringArg pattern(params[0]);
    DirHandle *d = dir_open(pattern.text());
    if (!d) return 0;
    const int handle = listings().put(d);
    if (!handle) dir_close(d);
    return handle;
}

int moddir_close(Instance *, int *params) {
    if (DirHandle *d = listings().take(params[0])) dir_close(d);
    return 1;
}

int moddir_read(Instance *, int *params) {
    return read_entry(listings().get(params[0]));
}

int moddir_get_base_path(Instance *, int *) {
    return owned_path_result(SDL_GetBasePath(), SDL_free);
}

int moddir_get_pref_path(Instance *, int *params) {
    StringArg org(params[0]), app(params[1]);
    return owned_path_result(SDL_GetPrefPath(org.text(), app.text()), SDL_free);
}

void moddir_reset(void) {
    if (glob_state.listing) dir_close(glob_state.listing);
    glob_state = GlobState{};
    listings().clear(dir_close);
}

const ExportedFunction mod_dir_exported_functions[] = {
    {"CD", "", 16, moddir_cd},
    {"CD", "S", 16, moddir_chdir_result},
    {"CHDIR", "S", 1, moddir_chdir},
    {"MKDIR", "S", 1, moddir_mkdir},
    {"RMDIR", "S", 1, moddir_rmdir},
    {"RM", "S", 1, moddir_rm},
    {"GLOB", "S", 16, moddir_glob},
    {"DIROPEN", "S", 1, moddir_open},
    {"DIRCLOSE", "I", 1, moddir_close},
    {"DIRREAD", "I", 16, moddir_read},
    {"GET_BASE_PATH", "", 16, moddir_get_base_path},
    {"GET_PREF_PATH", "SS", 16, moddir_get_pref_path},
    {nullptr, nullptr, 0, nullptr},
};
