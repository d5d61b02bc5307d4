// mod_mem: memory blocks and raw memory operations for programs.
//
// Blocks live in the VM address space and are handed to programs as VM
// addresses. Only addresses this module handed out (or null) are accepted
// for resizing and freeing; every (address, length) a program passes is
// checked against the VM address space, and a bad one makes the function
// answer its failure value (null for blocks, 0 for the others, -1 for
// MEM_CMP) without touching memory.
#pragma once

#include <cstdint>

#include "core/sysproc.h"

int modmem_calloc(Instance *caller, int *params);
int modmem_alloc(Instance *caller, int *params);
int modmem_realloc(Instance *caller, int *params);
int modmem_free(Instance *caller, int *params);
int modmem_memcmp(Instance *caller, int *params);
int modmem_memset(Instance *caller, int *params);
int modmem_memsetw(Instance *caller, int *params);
int modmem_memseti(Instance *caller, int *params);
int modmem_memcopy(Instance *caller, int *params);
int modmem_memmove(Instance *caller, int *params);
int modmem_memory_free(Instance *caller, int *params);
int modmem_memory_total(Instance *caller, int *params);

// The memory-query answer for a sysinfo count of `count` units of `unit`
// bytes under kernel release `release` (null when uname failed): bytes for
// kernels newer than 2.3.16, -1 for exactly 2.3.16, the raw count otherwise.
// Values that do not fit an int saturate at 2147483647.
int modmem_memory_answer(uint64_t count, uint32_t unit, const char *release);

extern const ExportedFunction mod_mem_exported_functions[];
