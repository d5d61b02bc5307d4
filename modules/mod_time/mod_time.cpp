// mod_time native functions and runtime entries.
//
// FTIME formats into a buffer that grows with the request (bounded), so a
// long format never overflows; the text handed back is at most 127 bytes.
#include "modules/mod_time/mod_time.h"

#include <SDL.h>

#include <ctime>
#include <vector>

#include "core/clock.h"
#include "core/string_pool.h"
#include "modules/native_args.h"

namespace {

constexpr size_t FTIME_MAX_TEXT = 127;
constexpr size_t FTIME_BUFFER_LIMIT = 1 << 20;

bool timer_started_here = false;

}  // namespace

std::string modtime_format(const char *format, int64_t t) {
    if (!format || !*format) return std::string();
    time_t when = (time_t)t;
    struct tm local;
    if (!localtime_r(&when, &local)) return std::string();
    // strftime answers 0 both for "did not fit" and for an empty result; grow
    // until it fits or the bound is reached; only the first 127 bytes are kept.
    size_t size = FTIME_MAX_TEXT + 1;
    std::vector<char> buffer;
    for (;;) {
        buffer.resize(size);
        size_t n = strftime(buffer.data(), size, format, &local);
        if (n > 0) return std::string(buffer.data(), n < FTIME_MAX_TEXT ? n : FTIME_MAX_TEXT);
        if (size >= FTIME_BUFFER_LIMIT) return std::string();
        size = size * 8 > FTIME_BUFFER_LIMIT ? FTIME_BUFFER_LIMIT : size * 8;
    }
}

int modtime_get_timer(Instance *, int *) {
    return (int)clock_ticks_ms();
}

int modtime_time(Instance *, int *) {
    return (int)clock_wall_seconds();
}

int modtime_ftime(Instance *, int *params) {
    const std::string text = modtime_format(StringArg(params[0]).text(), params[1]);
    return string_result(text.c_str());
}

void mod_time_module_initialize(void) {
    if (SDL_WasInit(SDL_INIT_TIMER)) return;
    if (SDL_InitSubSystem(SDL_INIT_TIMER) == 0)
        timer_started_here = true;
    else
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Timer subsystem could not start: %s\n", SDL_GetError());
}

void mod_time_module_finalize(void) {
    if (!timer_started_here) return;
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    timer_started_here = false;
}

const ExportedFunction mod_time_exported_functions[] = {
    {"GET_TIMER", "", 1, modtime_get_timer},
    {"TIME", "", 1, modtime_time},
    {"FTIME", "SI", 16, modtime_ftime},
    {nullptr, nullptr, 0, nullptr},
};
