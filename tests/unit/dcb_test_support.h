// Shared pieces of the program-image loader tests and the fuzz corpus
// generator: a sample model that uses every section of the format, a
// temporary folder, and a capture of the SDL log.
#pragma once

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/dcb.h"
#include "tools/image/image_writer.h"

namespace dcbtest {

inline std::vector<uint32_t> words(std::initializer_list<uint32_t> w) { return w; }

inline std::vector<uint8_t> bytes_of(const std::string &s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A program using every section: two processes (MAIN with code, handlers,
// private and public data and string variables; a second one without code),
// globals and locals with descriptors, a structure type, string constants, an
// import, a system-function reference, two embedded files (one named with
// backslashes) and, when `source` is given, one source file.
inline orv::ImageModel sample_model(const std::string &source = "") {
    orv::ImageModel m;
    uint32_t main_id = m.ident("MAIN");
    uint32_t helper_id = m.ident("HELPER");
    uint32_t x_id = m.ident("X");
    uint32_t y_id = m.ident("Y");
    uint32_t point_id = m.ident("POINT");
    uint32_t name_id = m.ident("NAME");
    uint32_t say_id = m.ident("SAY");
    m.constant("hello");
    m.constant("");
    m.constant("world");

    m.varspaces.push_back({orv::var_desc(orv::type_simple(TYPE_INT), x_id, 0),
                           orv::var_desc(orv::type_simple(TYPE_INT), y_id, 4)});
    m.globals.bytes = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
    m.globals.vars = {orv::var_desc(orv::type_struct(0), point_id, 0),
                      orv::var_desc(orv::type_simple(TYPE_STRING), name_id, 8)};
    TypeDesc arr = orv::type_simple(TYPE_BYTE);
    orv::type_array(arr, 4);
    m.globals.vars.push_back(orv::var_desc(arr, x_id, 12));

    m.locals.bytes.assign(48, 0);
    m.locals.bytes[44] = 7;
    m.locals.vars = {orv::var_desc(orv::type_simple(TYPE_INT), x_id, 0),
                     orv::var_desc(orv::type_simple(TYPE_STRING), name_id, 44)};
    m.locals.strings = {44};

    orv::ImageProcess main;
    main.id = main_id;
    main.flags = PROC_FLAG_WAIT_RETURN;
    main.params = 1;
    main.privates.bytes = {9, 0, 0, 0, 0, 0, 0, 0};
    main.privates.vars = {orv::var_desc(orv::type_simple(TYPE_INT), x_id, 0),
                          orv::var_desc(orv::type_simple(TYPE_STRING), name_id, 4)};
    main.privates.strings = {4};
    main.publics.bytes = {0, 0, 0, 0};
    main.publics.vars = {orv::var_desc(orv::type_simple(TYPE_STRING), y_id, 0)};
    main.publics.strings = {0};
    main.code = {0x11, 0x22, 0x33, 0x44};
    main.exit_entry = 2;
    main.error_entry = 3;
    m.processes.push_back(main);

    orv::ImageProcess helper;
    helper.id = helper_id;
    helper.exit_entry = 5;    // no code: entries are not taken
    helper.error_entry = 6;
    m.processes.push_back(helper);

    m.imports = {"mod_say"};
    m.sysprocs.push_back({say_id, TYPE_INT, "S", 7});
    m.sysprocs.push_back({say_id, TYPE_UNDEFINED, "SI", 8});
    if (!source.empty()) m.sources.push_back(source);
    m.files.push_back({"gfx\\hero.png", 1, {'P', 'N', 'G', '!'}});
    m.files.push_back({"data/level.txt", 0, bytes_of("level-1\n")});
    return m;
}

// A fresh folder under /tmp, removed by the destructor.
struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/orv_dcb_XXXXXX";
        if (mkdtemp(tmpl)) path = tmpl;
    }
    ~TempDir() {
        if (!path.empty()) {
            std::string cmd = "rm -rf '" + path + "'";
            if (system(cmd.c_str()) != 0) {}
        }
    }
    std::string file(const std::string &name) const { return path + "/" + name; }
};

inline bool write_bytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

// Collects every SDL log line while alive.
struct LogCapture {
    struct Line {
        int priority;
        std::string text;
    };
    std::vector<Line> lines;
    SDL_LogOutputFunction saved_fn = nullptr;
    void *saved_data = nullptr;

    LogCapture() {
        SDL_LogGetOutputFunction(&saved_fn, &saved_data);
        SDL_LogSetOutputFunction(
            [](void *self, int, SDL_LogPriority priority, const char *message) {
                static_cast<LogCapture *>(self)->lines.push_back({(int)priority, message});
            },
            this);
    }
    ~LogCapture() { SDL_LogSetOutputFunction(saved_fn, saved_data); }

    int count(int priority) const {
        int n = 0;
        for (const Line &l : lines) n += l.priority == priority;
        return n;
    }
    bool contains(const std::string &text) const {
        for (const Line &l : lines)
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }
};

}  // namespace dcbtest
