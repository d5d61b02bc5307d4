// liborvmain: the program's entry. SDL's application glue calls SDL_main on
// the main thread; it drives liborvex through the fixed start-up sequence and
// hands the scheduler's result to orvex_exit. This is the only place where
// the name of the program image is fixed.
#include <SDL.h>

#include <cstdio>

#include "core/dcb.h"
#include "core/instance.h"
#include "core/orvex.h"
#include "core/run_options.h"
#include "core/string_pool.h"
#include "core/c_type.h"
#include "core/sysproc.h"
#include "files/file.h"

static const char IMAGE_NAME[] = "main.dcb";
static const char MISSING_TITLE[] = "Orvane error";
static const char MISSING_TEXT[] = "Could not load main.dcb from the game APK, quitting";

// Shows the fatal box; where no box can be shown (no screen) the same text
// goes to the log as an error.
static void show_missing_image_error() {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, MISSING_TITLE, MISSING_TEXT, nullptr) != 0)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s: %s", MISSING_TITLE, MISSING_TEXT);
}

// Tries main.dcb, then main.dcb.dcb, .dat and .bin; 1 when one loaded.
static int load_image() {
    static const char *const suffixes[] = {"", ".dcb", ".dat", ".bin"};
    char name[4096];
    for (const char *suffix : suffixes) {
        snprintf(name, sizeof name, "%s%s", IMAGE_NAME, suffix);
        if (dcb_load(name)) return 1;
    }
    return 0;
}

extern "C" __attribute__((visibility("default"))) int SDL_main(int argc, char **argv) {
    SDL_Log("Orvane init");

    if (!file_exists(IMAGE_NAME)) {
        show_missing_image_error();
        return 1;
    }

    debug_DCB = 1;
    string_init();
    init_c_type();

    if (!load_image()) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s: doesn't exist or isn't version %d DCB compatible\n",
                     IMAGE_NAME, DCB_VERSION_MAJOR);
        return -1;
    }
    if (dcb.data.source_file_count == 0) debug_DCB = 0;
    if (run_options.trace >= 0) debug_DCB = run_options.trace;

    sysproc_init();

    if (argc > 0) argv[0] = (char *)IMAGE_NAME;
    orvex_entry(argc, argv);

    int result = -1;
    if (mainproc) {
        instance_new(mainproc, nullptr);
        result = instance_go_all();
    }
    orvex_exit(result);
}
