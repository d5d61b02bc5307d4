// A shared library opened at the first use of one of its functions.
//
// The engine is not linked against libraries most games never need (the
// mixer, the video decoders, OpenAL): it defines the functions it calls
// with LAZY_FUNCTION, and each resolves its real function on its first call
// (the library is opened once, by the first of its functions, from its
// versioned name, else its development name). Without the library a
// function fails as the library's own failures do (its `failure` value),
// and SDL's error text says why.
#pragma once

#include <mutex>

struct LazyLibrary {
    constexpr LazyLibrary(const char *soname_, const char *devname_, const char *what_)
        : soname(soname_), devname(devname_), what(what_) {}
    const char *soname, *devname;
    const char *what;   // for messages: "The <what> is not available"
    void *handle = nullptr;
    std::once_flag once;
};

// The library's handle, opened on the first call; null when it is missing.
void *lazy_library_open(LazyLibrary &lib);

// The library's function `name`; null, with SDL's error text set, when the
// library or the function is missing.
void *lazy_library_function(LazyLibrary &lib, const char *name);

// Defines `name` with its header's signature: the real function of `lib`,
// found once.
#define LAZY_FUNCTION(lib, ret, name, params, args, failure)                 \
    extern "C" ret name params {                                            \
        static auto real = (decltype(&name))lazy_library_function(lib, #name); \
        if (!real) return failure;                                          \
        return real args;                                                   \
    }
