// Checked access to the arguments native functions receive from programs.
//
// A "V++" argument is three words: the VM address of a variable, the VM
// address of its type descriptors and their number. vmarg_typed() accepts it
// only when the descriptors and the whole described data lie in VM memory,
// and hands back a native copy of the descriptors, so that nothing the
// function later writes into program memory can change the description it
// is walking.
#pragma once

#include <cstdint>
#include <vector>

#include "core/dcb.h"

constexpr int VMARG_MAX_TYPES = 4096;  // descriptors accepted in one V++ argument

struct VmTypedArg {
    uint32_t addr;                // VM address of the data
    uint8_t *data;                // native pointer to it
    std::vector<TypeDesc> types;  // native copy of the descriptors
    uint32_t size;                // bytes of data described (invalid items count 0)
    bool valid_types;             // every descriptor has a valid description
};

// Resolves words[0..2]. `single`: only 0 or 1 descriptors are accepted and one
// descriptor is read either way. False when the count is out of range, a range
// is not valid VM memory, or the total size overflows.
bool vmarg_typed(const int *words, bool single, VmTypedArg *out);

// Native pointer for [addr, addr + len) of program memory, null when the length
// is negative or the range is not valid VM memory.
uint8_t *vmarg_range(int addr, int64_t len);

// Text of a string id from program data, "" when the id holds no string.
const char *vmarg_text(int id);
