// Loads and stores of program memory.
//
// Program variables are packed without gaps: a global, a local or a structure
// member sits at whatever address the variables before it leave, so a 32-bit
// variable after a BYTE one is not 4-byte aligned. Native code therefore
// never reads or writes program memory through a typed host pointer; it goes
// through these functions, which copy with memcpy (a single move on x86-64)
// and are defined for any alignment.
//
// Three levels:
// - mem_load/mem_store: a host pointer already known to lie in program
//   memory (for example inside a range checked with vm_ptr_checked).
// - VarRef<T>: a reference to one program variable that reads and writes
//   through mem_load/mem_store, so code can keep the `x = ...`, `x |= ...`
//   shape of plain variables.
// - vm_load/vm_store: a program-supplied VM address, checked first: an
//   address whose bytes are not all inside the VM space reads as the
//   fallback and is never written.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/vm_mem.h"

template <class T>
inline T mem_load(const void *p) {
    static_assert(std::is_trivially_copyable_v<T>);
    T v;
    memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
inline void mem_store(void *p, T v) {
    static_assert(std::is_trivially_copyable_v<T>);
    memcpy(p, &v, sizeof v);
}

// A program variable of type T at a host address in program memory (or, for
// an unbound module variable, at a scratch word of the module). Copying a
// VarRef copies the reference, not the value.
template <class T>
class VarRef {
public:
    explicit VarRef(void *p) : p_(static_cast<uint8_t *>(p)) {}
    operator T() const { return mem_load<T>(p_); }
    T get() const { return mem_load<T>(p_); }
    const VarRef &operator=(T v) const { mem_store<T>(p_, v); return *this; }
    const VarRef &operator=(const VarRef &o) const { return *this = o.get(); }
    const VarRef &operator+=(T v) const { return *this = wrap(get(), v, 1); }
    const VarRef &operator-=(T v) const { return *this = wrap(get(), v, -1); }
    const VarRef &operator|=(T v) const { return *this = (T)(get() | v); }
    const VarRef &operator&=(T v) const { return *this = (T)(get() & v); }
    const VarRef &operator^=(T v) const { return *this = (T)(get() ^ v); }
    uint8_t *bytes() const { return p_; }

private:
    // a + sign * b, wrapping for integers as the program's arithmetic does.
    static T wrap(T a, T b, int sign) {
        if constexpr (std::is_integral_v<T>) {
            using U = std::make_unsigned_t<T>;
            return (T)(sign > 0 ? (U)((U)a + (U)b) : (U)((U)a - (U)b));
        } else {
            return sign > 0 ? a + b : a - b;
        }
    }
    uint8_t *p_;
};

using VarInt = VarRef<int32_t>;

// True when the `len` bytes at `addr` all lie in committed VM memory (the
// same check as vm_valid, for lengths computed in 64 bits).
inline bool vm_span_valid(uint64_t addr, uint64_t len) {
    return addr <= UINT32_MAX && len <= UINT32_MAX && vm_valid((uint32_t)addr, (uint32_t)len);
}

// Reads a T at a program-supplied address; `fallback` when it is not valid.
template <class T>
inline T vm_load(uint32_t addr, T fallback = T()) {
    const uint8_t *p = vm_ptr_checked(addr, sizeof(T));
    return p ? mem_load<T>(p) : fallback;
}

// Writes a T at a program-supplied address; false (nothing written) when it
// is not valid.
template <class T>
inline bool vm_store(uint32_t addr, T v) {
    uint8_t *p = vm_ptr_checked(addr, sizeof(T));
    if (!p) return false;
    mem_store<T>(p, v);
    return true;
}

// A 32-bit program variable shared with another thread (a background load
// delivering its result, the sound device reading its settings). An aligned
// variable is read and written atomically; an unaligned one is copied with
// memcpy between the same fences, which orders it the same way but gives no
// single-copy atomicity when the word straddles a cache line.
inline int32_t mem_load_acquire(const void *p) {
    if (((uintptr_t)p & 3) == 0) return __atomic_load_n((const int32_t *)p, __ATOMIC_ACQUIRE);
    const int32_t v = mem_load<int32_t>(p);
    __atomic_thread_fence(__ATOMIC_ACQUIRE);
    return v;
}

inline void mem_store_release(void *p, int32_t v) {
    if (((uintptr_t)p & 3) == 0) return __atomic_store_n((int32_t *)p, v, __ATOMIC_RELEASE);
    __atomic_thread_fence(__ATOMIC_RELEASE);
    mem_store<int32_t>(p, v);
}
