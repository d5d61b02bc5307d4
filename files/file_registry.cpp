// The file layer's global tables: the packed-file registry, the search list
// and the name aliases.
//
// Guarantees: every stored string is an owned heap copy; the registry and the
// search list grow on demand, so no registration is ever dropped for lack of
// room; a second xfile_init keeps the entries already registered. The tables
// are written during start-up only and read from any thread afterwards.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "files/file.h"

XFileEntry *x_file = nullptr;
int x_files_count = 0;
int max_x_files = 0;

static char *no_paths[1] = {nullptr};
char **possible_paths = no_paths;
static int paths_count = 0;
static int paths_room = 0;  // slots allocated in possible_paths, terminator included

static std::vector<std::pair<std::string, std::string>> aliases;

static char *copy_with_slashes(const char *s) {
    char *copy = strdup(s);
    if (copy) std::replace(copy, copy + strlen(copy), '\\', '/');
    return copy;
}

// Makes room for at least `room` registry entries; new entries are zeroed.
static bool xfile_reserve(int room) {
    if (room <= max_x_files) return true;
    auto *grown = (XFileEntry *)realloc(x_file, (size_t)room * sizeof(XFileEntry));
    if (!grown) return false;
    memset(grown + max_x_files, 0, (size_t)(room - max_x_files) * sizeof(XFileEntry));
    x_file = grown;
    max_x_files = room;
    return true;
}

void xfile_init(int n) {
    if (!xfile_reserve(std::max(n, 0))) SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                                                     "Out of memory for %d packed files", n);
}

void file_add_xfile(FileHandle *, const char *container_path, int32_t offset, const char *name,
                    int32_t size) {
    if (!name) return;
    if (offset < 0 || size < 0 || (int64_t)offset + size > INT32_MAX) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "Packed file %s has an invalid place (offset %d, size %d)", name, offset,
                     size);
        return;
    }
    if (x_files_count == max_x_files && !xfile_reserve(std::max(16, max_x_files * 2))) return;
    XFileEntry &e = x_file[x_files_count];
    e.container = strdup(file_alias_target(container_path ? container_path : ""));
    e.name = copy_with_slashes(name);
    if (!e.container || !e.name) {
        free(e.container);
        free(e.name);
        e = XFileEntry{};
        return;
    }
    e.offset = offset;
    e.size = size;
    x_files_count++;
}

int xfile_find(const char *name) {
    for (int i = 0; i < x_files_count; i++)
        if (!strcmp(x_file[i].name, name)) return i;
    return -1;
}

void xfile_reset(void) {
    for (int i = 0; i < x_files_count; i++) {
        free(x_file[i].container);
        free(x_file[i].name);
    }
    free(x_file);
    x_file = nullptr;
    x_files_count = max_x_files = 0;
}

void file_addp(const char *directory) {
    if (!directory || !*directory || strlen(directory) >= FILE_PATH_MAX) return;
    std::string dir = directory;
    std::replace(dir.begin(), dir.end(), '\\', '/');
    if (dir.back() != '/') dir += '/';
    if (paths_count + 2 > paths_room) {
        int room = std::max(128, paths_room * 2);
        char **grown = (char **)malloc((size_t)room * sizeof(char *));
        if (!grown) return;
        std::copy(possible_paths, possible_paths + paths_count + 1, grown);
        if (possible_paths != no_paths) free(possible_paths);
        possible_paths = grown;
        paths_room = room;
    }
    char *copy = strdup(dir.c_str());
    if (!copy) return;
    possible_paths[paths_count++] = copy;
    possible_paths[paths_count] = nullptr;
}

void file_paths_reset(void) {
    for (int i = 0; i < paths_count; i++) free(possible_paths[i]);
    if (possible_paths != no_paths) free(possible_paths);
    possible_paths = no_paths;
    paths_count = paths_room = 0;
}

void file_alias(const char *name, const char *target) {
    if (!name || !target) return;
    for (auto &a : aliases)
        if (a.first == name) {
            a.second = target;
            return;
        }
    aliases.emplace_back(name, target);
}

const char *file_alias_target(const char *name) {
    for (const auto &a : aliases)
        if (a.first == name) return a.second.c_str();
    return name;
}
