// Shared libraries opened at first use (see lazy_library.h).
#include "media/lazy_library.h"

#include <SDL.h>
#include <dlfcn.h>

void *lazy_library_open(LazyLibrary &lib) {
    // A failed open also uses up the once flag, so the null handle stays for later callers.
    std::call_once(lib.once, [&lib] {
        // RTLD_NOW makes unresolved symbols fail this open, not some later call; RTLD_LOCAL keeps
        // the library's symbols out of global lookup.
        lib.handle = dlopen(lib.soname, RTLD_NOW | RTLD_LOCAL);
        if (!lib.handle) lib.handle = dlopen(lib.devname, RTLD_NOW | RTLD_LOCAL);
    });
    return lib.handle;
}

void *lazy_library_function(LazyLibrary &lib, const char *name) {
    void *handle = lazy_library_open(lib);
    void *f = handle ? dlsym(handle, name) : nullptr;
    if (!f) SDL_SetError("The %s is not available (%s)", lib.what, handle ? name : dlerror());
    return f;
}
