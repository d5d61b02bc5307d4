// Fuzz target: the debug console's command parser and expression evaluator
// over arbitrary command lines, against a program image with structures and
// arrays (ORV_FUZZ_IMAGE) and one instance of each of its processes.
//
// There is no debug server: every reply is formatted and dropped. QUIT,
// which ends the process by design, is skipped. After each line the watches
// are emptied and the instances RUN started are destroyed again.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/dcb.h"
#include "core/instance.h"
#include "core/string_pool.h"
#include "debug/console.h"
#include "tests/fuzz/fuzz_work_dir.h"

namespace {

constexpr size_t LINE_MAX = 2000;   // what the console receives at once

void init_once() {
    static bool done = false;
    if (done) return;
    done = true;
    fuzz::enter_work_dir("orv_debug_fuzz_", "none");
    string_init();
    if (!dcb_load(ORV_FUZZ_IMAGE)) return;
    atexit([] {   // the image's text block goes with the image
        dcb_reset();
        string_init();
    });
    for (int i = 0; i < procdef_count; i++) instance_new(&procs[i], nullptr);
}

bool is_quit(const std::string &line) {
    size_t i = line.find_first_not_of(' ');
    if (i == std::string::npos || line.size() - i < 4) return false;
    std::string word;
    for (; i < line.size() && line[i] != ' '; i++) word += (char)toupper((unsigned char)line[i]);
    return word == "QUIT";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    init_once();
    std::string line((const char *)data, size < LINE_MAX ? size : LINE_MAX);
    line.resize(strlen(line.c_str()));   // the console reads a C string
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (is_quit(line)) return 0;
    Instance *newest = instance_first();
    debug_console_command(line.c_str());
    debug_console_reset();
    while (instance_first() && instance_first() != newest) instance_destroy(instance_first());
    return 0;
}
