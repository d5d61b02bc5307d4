// Reading and writing the program variables a module's fixup table binds.
//
// A bound global row holds the variable's VM address, a bound local row its
// byte offset in every instance's local data; `size` is one element's size
// and `elements` the element count (-1 both while unbound). These functions
// are the only way native code reaches such a variable: they check that the
// row is bound with the width asked for and that the bytes lie in the VM
// space (globals) or in the local data (locals), and read and write through
// memcpy, so packed (unaligned) layouts are fine.
#pragma once

#include <cstdint>

#include "core/dcb.h"
#include "core/instance.h"
#include "core/sysproc.h"
#include "core/vm_access.h"

// The `len` bytes of a bound global starting at its element `index`; null
// when the row is unbound, the element does not exist or the bytes are not
// all inside the VM space. `len` may span several elements.
inline uint8_t *fixup_global_bytes(const DlVarFixup &f, uint32_t len, int index = 0) {
    if (f.size < 0 || f.elements < 0 || index < 0) return nullptr;
    const uint64_t count = (uint64_t)f.elements;
    const uint64_t start = (uint64_t)index * (uint64_t)f.size;
    if ((uint64_t)index >= count || start + len > count * (uint64_t)f.size) return nullptr;
    const uint64_t addr = (uint64_t)(uint32_t)f.data + start;
    return vm_span_valid(addr, len) ? vm_base + addr : nullptr;
}

// A bound scalar global of type T (its element size must be sizeof(T)), or
// `fallback` when unbound.
template <class T>
inline T fixup_global(const DlVarFixup &f, T fallback = T()) {
    if (f.size != (int)sizeof(T)) return fallback;
    const uint8_t *p = fixup_global_bytes(f, sizeof(T));
    return p ? mem_load<T>(p) : fallback;
}

// Writes a bound scalar global; false (nothing written) when unbound.
template <class T>
inline bool fixup_set_global(const DlVarFixup &f, T v) {
    if (f.size != (int)sizeof(T)) return false;
    uint8_t *p = fixup_global_bytes(f, sizeof(T));
    if (!p) return false;
    mem_store<T>(p, v);
    return true;
}

// A reference to a bound scalar global, or to `*scratch` while unbound, so
// that code runs the same either way.
template <class T>
inline VarRef<T> fixup_global_ref(const DlVarFixup &f, T *scratch) {
    uint8_t *p = f.size == (int)sizeof(T) ? fixup_global_bytes(f, sizeof(T)) : nullptr;
    return VarRef<T>(p ? (void *)p : (void *)scratch);
}

// True when a local row is bound with element size sizeof(T) inside the
// local data.
inline bool fixup_local_bound(const DlVarFixup &f, uint32_t len) {
    return f.size == (int)len && f.data >= 0 && (int64_t)f.data + len <= (int64_t)local_size;
}

// A bound local of an instance, or `fallback` when the row is unbound.
template <class T>
inline T fixup_local(const Instance *r, const DlVarFixup &f, T fallback = T()) {
    return fixup_local_bound(f, sizeof(T)) ? instance_local<T>(r, f.data).get() : fallback;
}

// A reference to a bound local of an instance, or to `*scratch` while the
// row is unbound.
template <class T>
inline VarRef<T> fixup_local_ref(const Instance *r, const DlVarFixup &f, T *scratch) {
    if (fixup_local_bound(f, sizeof(T))) return instance_local<T>(r, f.data);
    return VarRef<T>(scratch);
}

// The rows of a module's fixup table that an engine subsystem reads, indexed
// by the subsystem's own row enum. The module's binding points `rows` at its
// table when it initialises; until then (and in tests that bind nothing)
// every row reads as unbound. The engine never names a module's table.
struct FixupRows {
    const DlVarFixup *rows = nullptr;
    const DlVarFixup &operator[](int i) const {
        static const DlVarFixup unbound{nullptr, 0, -1, -1};
        return rows ? rows[i] : unbound;
    }
};

// Compile-time check for a fixup table written as an X-macro list of
// (row enum, variable name): every row enum equals its position and the
// list has exactly `count` rows, so names and rows cannot drift apart.
constexpr bool fixup_rows_in_order(const int *rows, int n, int count) {
    if (n != count) return false;
    for (int i = 0; i < n; i++)
        if (rows[i] != i) return false;
    return true;
}
#define ORV_FIXUP_ROW(row, name) {name, 0, -1, -1},
#define ORV_FIXUP_ROW_ENUM(row, name) row,
// Defines `table` from LIST(X) (X(row, "name") entries) and checks it
// against the enum's `count`.
#define ORV_FIXUP_TABLE(table, LIST, count)                                              \
    DlVarFixup table[] = {LIST(ORV_FIXUP_ROW){nullptr, 0, -1, -1}};                      \
    namespace {                                                                          \
    constexpr int table##_rows[] = {LIST(ORV_FIXUP_ROW_ENUM)};                           \
    static_assert(fixup_rows_in_order(table##_rows, (int)(sizeof table##_rows / sizeof(int)), count), \
                  #table ": rows and names disagree");                                   \
    }
