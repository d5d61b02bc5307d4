// mod_mem native functions.
//
// Blocks come from the VM allocator and are recorded in a set of live block
// addresses, so a program cannot make the allocator free or resize an
// address it did not get from here (nor free a block twice). Raw memory
// operations check their whole range (lengths computed in 64 bits) before
// touching a byte; copies always use memmove, so overlapping areas are safe
// for MEM_COPY too.
#include "modules/mod_mem/mod_mem.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstring>
#include <tuple>
#include <unordered_set>

#include "core/vm_mem.h"

namespace {

std::unordered_set<uint32_t> &live_blocks() {
    static std::unordered_set<uint32_t> blocks;
    return blocks;
}

// Hands a fresh block to the program (0 when the allocation failed).
int adopt(void *block) {
    if (!block) return 0;
    uint32_t addr = vm_addr(block);
    live_blocks().insert(addr);
    return (int)addr;
}

bool is_block(uint32_t addr) { return live_blocks().count(addr) != 0; }

// Native pointer for `count` items of `item_size` bytes at a program
// address, or null when the range is not entirely inside VM memory.
uint8_t *checked(int addr, int count, int item_size) {
    if (count < 0) return nullptr;
    uint64_t len = (uint64_t)count * (uint64_t)item_size;
    if (len > UINT32_MAX) return nullptr;
    return vm_ptr_checked((uint32_t)addr, (uint32_t)len);
}

// Writes `count` copies of the `size`-byte pattern at program address `addr`.
int fill(int addr, int count, const void *pattern, int size) {
    uint8_t *dst = checked(addr, count, size);
    if (!dst) return 0;
    if (size == 1) {
        memset(dst, *(const uint8_t *)pattern, (size_t)count);
    } else {
        for (int i = 0; i < count; i++) memcpy(dst + (size_t)i * size, pattern, (size_t)size);
    }
    return 1;
}

int copy(int dst_addr, int src_addr, int n) {
    uint8_t *dst = checked(dst_addr, n, 1), *src = checked(src_addr, n, 1);
    if (!dst || !src) return 0;
    memmove(dst, src, (size_t)n);
    return 1;
}

int saturate(uint64_t v) { return v > INT32_MAX ? INT32_MAX : (int)v; }

using SysinfoField = unsigned long (*)(const struct sysinfo &);

int memory_query(SysinfoField field) {
    struct sysinfo info;
    if (sysinfo(&info) != 0) return -1;
    struct utsname name;
    const char *release = uname(&name) == 0 ? name.release : nullptr;
    return modmem_memory_answer(field(info), info.mem_unit, release);
}

}  // namespace

int modmem_memory_answer(uint64_t count, uint32_t unit, const char *release) {
    int major = 0, minor = 0, patch = 0;
    if (!release || sscanf(release, "%d.%d.%d", &major, &minor, &patch) < 1) return saturate(count);
    auto version = std::tie(major, minor, patch);
    const auto threshold = std::make_tuple(2, 3, 16);
    if (version < threshold) return saturate(count);
    if (version == threshold) return -1;
    if (unit && count > INT32_MAX / unit) return INT32_MAX;
    return saturate(count * unit);
}

int modmem_calloc(Instance *, int *params) {
    int count = params[0], size = params[1];
    if (count < 0 || size < 0 || (uint64_t)count * (uint64_t)size > UINT32_MAX) return 0;
    return adopt(vm_calloc((size_t)count, (size_t)size));
}

int modmem_alloc(Instance *, int *params) {
    int size = params[0];
    if (size < 0) return 0;
    return adopt(vm_malloc((size_t)size));
}

// realloc rules: a null block allocates; size 0 frees and answers null; on
// failure the old block stays valid and the answer is null.
int modmem_realloc(Instance *, int *params) {
    uint32_t addr = (uint32_t)params[0];
    int size = params[1];
    if (size < 0 || (addr && !is_block(addr))) return 0;
    if (!addr) return adopt(vm_malloc((size_t)size));
    if (size == 0) {
        live_blocks().erase(addr);
        vm_free(vm_ptr(addr));
        return 0;
    }
    void *moved = vm_realloc(vm_ptr(addr), (size_t)size);
    if (!moved) return 0;
    live_blocks().erase(addr);
    return adopt(moved);
}

int modmem_free(Instance *, int *params) {
    uint32_t addr = (uint32_t)params[0];
    if (!addr) return 1;
    if (!is_block(addr)) return 0;
    live_blocks().erase(addr);
    vm_free(vm_ptr(addr));
    return 1;
}

int modmem_memcmp(Instance *, int *params) {
    int n = params[2];
    uint8_t *a = checked(params[0], n, 1), *b = checked(params[1], n, 1);
    if (!a || !b) return -1;
    return memcmp(a, b, (size_t)n);
}

int modmem_memset(Instance *, int *params) {
    uint8_t byte = (uint8_t)params[1];
    return fill(params[0], params[2], &byte, 1);
}

int modmem_memsetw(Instance *, int *params) {
    uint16_t word = (uint16_t)params[1];
    return fill(params[0], params[2], &word, 2);
}

int modmem_memseti(Instance *, int *params) {
    int32_t value = params[1];
    return fill(params[0], params[2], &value, 4);
}

int modmem_memcopy(Instance *, int *params) {
    return copy(params[0], params[1], params[2]);
}

int modmem_memmove(Instance *, int *params) {
    return copy(params[0], params[1], params[2]);
}

int modmem_memory_free(Instance *, int *) {
    return memory_query([](const struct sysinfo &i) { return i.freeram; });
}

int modmem_memory_total(Instance *, int *) {
    return memory_query([](const struct sysinfo &i) { return i.totalram; });
}

const ExportedFunction mod_mem_exported_functions[] = {
    {"MEM_CALLOC", "II", 19, modmem_calloc},
    {"CALLOC", "II", 19, modmem_calloc},
    {"MEM_ALLOC", "I", 19, modmem_alloc},
    {"ALLOC", "I", 19, modmem_alloc},
    {"MEM_REALLOC", "PI", 19, modmem_realloc},
    {"REALLOC", "PI", 19, modmem_realloc},
    {"MEM_FREE", "P", 1, modmem_free},
    {"FREE", "P", 1, modmem_free},
    {"MEM_CMP", "PPI", 1, modmem_memcmp},
    {"MEMCMP", "PPI", 1, modmem_memcmp},
    {"MEM_SET", "PBI", 1, modmem_memset},
    {"MEMSET", "PBI", 1, modmem_memset},
    {"MEM_SETW", "PWI", 1, modmem_memsetw},
    {"MEMSETW", "PWI", 1, modmem_memsetw},
    {"MEM_SETI", "PII", 1, modmem_memseti},
    {"MEMSETI", "PII", 1, modmem_memseti},
    {"MEM_COPY", "PPI", 1, modmem_memcopy},
    {"MEMCOPY", "PPI", 1, modmem_memcopy},
    {"MEM_MOVE", "PPI", 1, modmem_memmove},
    {"MEMMOVE", "PPI", 1, modmem_memmove},
    {"MEM_AVAILABLE", "", 1, modmem_memory_free},
    {"MEMORY_FREE", "", 1, modmem_memory_free},
    {"MEM_TOTAL", "", 1, modmem_memory_total},
    {"MEMORY_TOTAL", "", 1, modmem_memory_total},
    {nullptr, nullptr, 0, nullptr},
};
