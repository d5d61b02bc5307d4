// Run-time entry and exit (see orvex.h).
#include "core/orvex.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/dcb.h"
#include "core/fixed.h"
#include "core/run_options.h"
#include "core/string_pool.h"
#include "core/sysproc.h"
#include "core/vm_access.h"

char *appname, *appexename, *appexepath, *appexefullpath, *apptitle;

// Global word `w` when it lies inside the image's global data, else null.
static uint8_t *global_word(int w) {
    if (!globaldata || (uint64_t)(w + 1) * 4 > dcb.data.global_size) return nullptr;
    return (uint8_t *)globaldata + 4 * w;
}

static void store_word(int w, int32_t value) {
    if (uint8_t *p = global_word(w)) mem_store<int32_t>(p, value);
}

void orvex_entry(int argc, char **argv) {
    store_word(GLO_ARGC, argc);
    for (int i = 1; i <= argc && i <= GLO_MAX_ARGS; i++) {
        if (!global_word(GLO_ARGV + i - 1)) break;
        int id = string_new(argv[i - 1] ? argv[i - 1] : "");
        string_use(id);
        store_word(GLO_ARGV + i - 1, id);
    }
    const char *os = getenv("OS_ID");
    store_word(GLO_OS_ID, os ? (int32_t)atol(os) : OS_ID_DEFAULT);
    // The cosine table is filled by its first lookup: start-up does not wait for it.
    orvex_catch_stop_signals();
}

// A screenshot asked for is written by the screen when it closes; a program
// that never opened one (it imports no video module) gets none.
static void check_screenshot_settled() {
    if (!run_options.screenshot || run_options.screenshot_settled) return;
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                 "The program has no screen (it imports no video module): screenshot %s not written",
                 run_options.screenshot);
    run_options.output_failed = true;
}

void orvex_exit(int status) {
    for (int i = 0; i < module_finalize_count; i++)
        if (module_finalize_list[i]) module_finalize_list[i]();
    check_screenshot_settled();
    if (run_options.output_failed && status == 0) status = 1;
    fflush(stdout);
    exit(status);
}
