// The VM address space.
//
// Programs hold data addresses in 32-bit words. Every byte a program can
// address lives in one region reserved at start-up: a 32-bit VM address is an
// offset into it. The region is 4 GiB plus a guard, so no 32-bit address plus
// a small access can ever reach memory outside it. Addresses below
// VM_FIRST_ADDRESS are never valid (address 0 is the null pointer).
//
// Pages are committed as the allocator grows; `vm_top` is one past the last
// committed byte. Any (address, length) that comes from a program must pass
// vm_valid()/vm_ptr_checked() before native code touches it.
#pragma once

#include "core/api.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t VM_FIRST_ADDRESS = 0x10000;
constexpr uint64_t VM_RESERVED = (1ull << 32) + (1ull << 20); // 4 GiB + 1 MiB guard

ORV_INTERNAL extern uint8_t *vm_base;     // start of the reserved region
ORV_INTERNAL extern uint32_t vm_top;      // one past the last committed byte

// Sets up the region; called automatically before the first allocation.
void vm_init();

// Allocation inside the VM address space. Results are 16-byte aligned native
// pointers (null when out of memory); vm_calloc zero-fills.
void *vm_malloc(size_t size);
void *vm_calloc(size_t count, size_t size);
void *vm_realloc(void *p, size_t size);
void vm_free(void *p);
size_t vm_usable_size(const void *p);

// Bytes currently committed and bytes handed out (for MEM_* functions and tests).
size_t vm_committed_bytes();
size_t vm_allocated_bytes();

inline uint8_t *vm_ptr(uint32_t addr) { return vm_base + addr; }
inline uint32_t vm_addr(const void *p) {
    return p ? (uint32_t)((const uint8_t *)p - vm_base) : 0;
}
// True when [addr, addr + len) lies in committed VM memory.
inline bool vm_valid(uint32_t addr, uint32_t len) {
    return addr >= VM_FIRST_ADDRESS && len <= vm_top && addr <= vm_top - len;
}
// Native pointer for a program-supplied range, or null when it is not valid.
inline uint8_t *vm_ptr_checked(uint32_t addr, uint32_t len) {
    return vm_valid(addr, len) ? vm_base + addr : nullptr;
}
// True when a native pointer points inside the VM region.
inline bool vm_contains(const void *p) {
    return (const uint8_t *)p >= vm_base && (const uint8_t *)p < vm_base + VM_RESERVED;
}
