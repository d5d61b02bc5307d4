// In-memory compilation for the launcher (see game_source.h).
#include "launcher/game_source.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/run_options.h"
#include "files/file.h"
#include "tools/image/image_writer.h"
#include "tools/lang/lang_compile.h"

bool game_is_source(const char *path) {
    size_t n = strlen(path);
    return n > 4 && strcmp(path + n - 4, ".orv") == 0;
}

bool game_compile_source(const char *path) {
    // Source lines go into the image so run-time errors name them; the
    // instruction trace stays off unless --trace asks for it.
    orv::lang::CompileOptions options;
    options.debug = true;
    if (run_options.trace < 0) run_options.trace = 0;
    std::string p = path;
    options.recorded_name = p.substr(p.rfind('/') + 1); // read from the game's folder
    orv::lang::CompileResult result;
    bool ok = orv::lang::compile_file(path, options, result);
    fputs(result.messages.c_str(), stderr);
    if (!ok) return false;
    std::vector<uint8_t> bytes = orv::image_write(result.image);
    // The image lives in an anonymous memory file; its /proc path opens it.
    int fd = memfd_create("main.dcb", 0);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != (ssize_t)bytes.size()) {
        perror("orvane: cannot hold the compiled image");
        return false;
    }
    static std::string image_path;
    image_path = "/proc/self/fd/" + std::to_string(fd);
    file_alias("main.dcb", image_path.c_str());
    return true;
}
