// Background loading and the registry lock.
//
// bgload() runs one loader function on its own SDL thread ("Orvane BG
// loading thread") and delivers the loader's result into a program
// variable: the variable holds -2 from the moment bgload() returns until the
// thread stores the result with a release store (see mem_store_release). Programs poll the
// variable; native code reading it from another thread uses
// bgload_result_read().
//
// Registries that loaders fill (graphic libraries, fonts, sounds ...) are
// shared between loader threads and the main thread. Every access to such a
// registry -- lookups, insertions and removals, from any thread -- takes the
// one process-wide registry lock for its duration:
//
//     { RegistryLock lock; slot = grlib_table[id]; ... }
//
// The lock is recursive, so a registry function holding it may call another
// that takes it again, and a loader running synchronously on the main
// thread works unchanged. Hold it only around the registry access itself,
// never across file reading or decoding, so the main thread is never held
// up by a slow load. Nothing else in the VM is locked: only the main thread
// runs instances, and the string pool is not touched by loader threads
// (bgload copies the file name before the thread starts).
#pragma once

#include <mutex>

// Starts the load: params[0] is a file-name string id holding one reference
// (released here), params[1] the VM address of an int variable. Returns 0.
// When the address is not valid memory the load is not started and an error
// is logged; when no thread can be created, or run_options.synchronous_loads
// is set (recorded and replayed runs, which must not depend on thread
// timing), the loader runs at once and its result is stored before bgload
// returns.
int bgload(int (*loader)(const char *), int *params);

// Reads a result variable (a host pointer into program memory, any
// alignment) written by a loader thread, with acquire ordering.
int bgload_result_read(const void *var);

// The process-wide recursive registry mutex (see above).
std::recursive_mutex &registry_mutex();

class RegistryLock {
public:
    RegistryLock() { registry_mutex().lock(); }
    ~RegistryLock() { registry_mutex().unlock(); }
    RegistryLock(const RegistryLock &) = delete;
    RegistryLock &operator=(const RegistryLock &) = delete;
};
