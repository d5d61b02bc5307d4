// Background loader (see bgload.h).
#include "core/bgload.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/run_options.h"
#include "core/string_pool.h"
#include "core/vm_access.h"

namespace {

// Turns a load request into a heap-allocated job holding its own copy of the file name, the
// checked result address and the loader. Whichever thread runs bgload_body owns the job and frees
// it after publishing the value, be that a new thread or the caller's. The registry mutex also
// lives here.
struct BgLoad {
    char *name;
    void *result;   // the result variable in program memory
    int (*loader)(const char *);
};

// A loader that itself returned -2 would look unfinished to a polling program.
constexpr int BGLOAD_PENDING = -2;

int bgload_body(void *data) {
    BgLoad *job = (BgLoad *)data;
    int value = job->loader(job->name);
    mem_store_release(job->result, value);
    free(job->name);
    free(job);
    return 0;
}

} // namespace

std::recursive_mutex &registry_mutex() {
    // Built on the first call; C++ makes that initialisation safe even when several threads arrive
    // together.
    static std::recursive_mutex m;
    return m;
}

int bgload_result_read(const void *var) { return mem_load_acquire(var); }

int bgload(int (*loader)(const char *), int *params) {
    int name_id = params[0];
    uint32_t addr = (uint32_t)params[1];
    uint8_t *result = vm_ptr_checked(addr, sizeof(int32_t));
    if (!result) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "ERROR: background load of \"%s\" not started: invalid result address 0x%08X\n",
                     string_get(name_id) ? string_get(name_id) : "", addr);
        string_discard(name_id);
        return 0;
    }
    BgLoad *job = (BgLoad *)malloc(sizeof *job);
    const char *text = string_get(name_id);
    char *name = strdup(text ? text : "");
    if (!job || !name) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "ERROR: background load: out of memory\n");
        free(job);
        free(name);
        string_discard(name_id);
        mem_store_release(result, -1);
        return 0;
    }
    job->name = name;
    job->result = result;
    job->loader = loader;
    // Must precede the body: stored later, it could overwrite a finished result and leave the
    // program polling forever.
    mem_store_release(result, BGLOAD_PENDING);
    string_discard(name_id);

    if (run_options.synchronous_loads) {
        bgload_body(job);
        return 0;
    }
    SDL_Thread *t = SDL_CreateThread(bgload_body, "Orvane BG loading thread", job);
    if (t) {
        SDL_DetachThread(t);
    } else {
        // Logged before the body runs, because bgload_body frees name.
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "ERROR: background load: no thread (%s); loading \"%s\" now\n", SDL_GetError(), name);
        bgload_body(job);
    }
    return 0;
}
