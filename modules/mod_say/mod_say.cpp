// SAY and SAY_FAST: the text and a newline go to the log at information
// priority (SDL prints "INFO: text" on standard error). The two are the same.
#include "modules/mod_say/mod_say.h"

#include <SDL.h>

#include <cstring>

#include "core/string_pool.h"
#include "modules/native_args.h"

// SDL_Log cuts messages at SDL_MAX_LOG_MESSAGE bytes; longer texts go to the
// log's output function directly, whole, with the same priority filter.
static void log_info(const char *text) {
    if (strlen(text) < SDL_MAX_LOG_MESSAGE - 2) {
        SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "%s\n", text);
        return;
    }
    if (SDL_LogGetPriority(SDL_LOG_CATEGORY_APPLICATION) > SDL_LOG_PRIORITY_INFO) return;
    SDL_LogOutputFunction out = nullptr;
    void *userdata = nullptr;
    SDL_LogGetOutputFunction(&out, &userdata);
    if (out) out(userdata, SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_INFO, text);
}

int modsay_say(Instance *, int *params) {
    log_info(StringArg(params[0]).text());
    return 0;
}

int modsay_say_fast(Instance *caller, int *params) { return modsay_say(caller, params); }
