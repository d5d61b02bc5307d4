// The out-of-line parts of the native argument API (see native_args.h).
#include "modules/native_args.h"

#include <cstring>

#include "core/datatypes.h"
#include "core/string_pool.h"
#include "core/vm_mem.h"

// Checks addresses, type descriptors and string ids before native code uses them, answering null,
// false or an empty text on failure. vmarg_typed passes through vmarg_range twice, first for the
// descriptors and then for the data whose size they give.
uint8_t *vmarg_range(int addr, int64_t len) {
    // Tested before narrowing: a length of 0x100000004 would otherwise shrink to 4.
    if (len < 0 || len > 0xffffffffll) return nullptr;
    return vm_ptr_checked((uint32_t)addr, (uint32_t)len);
}

bool vmarg_typed(const int *words, bool single, VmTypedArg *out) {
    const int n = words[2];
    if (n < 0 || n > (single ? 1 : VMARG_MAX_TYPES)) return false;
    const int copies = single ? 1 : n;
    const uint8_t *desc = vmarg_range(words[1], (int64_t)copies * (int64_t)sizeof(TypeDesc));
    // With no descriptors to copy, a null pointer is no failure.
    if (!desc && copies) return false;
    out->types.resize(copies);
    if (copies) memcpy(out->types.data(), desc, copies * sizeof(TypeDesc));
    uint64_t total = 0;
    out->valid_types = true;
    for (const TypeDesc &t : out->types) {
        const int size = typedef_size(&t);
        if (size <= 0) out->valid_types = false;
        total += size > 0 ? (uint64_t)size : 0;
    }
    // At most 4096 positive int sizes were added, so the 64-bit sum cannot have wrapped.
    if (total > 0x7fffffff) return false;
    out->addr = (uint32_t)words[0];
    out->size = (uint32_t)total;
    out->data = vmarg_range(words[0], total);
    return out->data != nullptr;
}

// The range test comes first so that string_is_used is asked only about ids within capacity.
bool vmarg_is_string(int id) { return id >= 0 && id < string_capacity() && string_is_used(id); }

const char *vmarg_text(int id) {
    if (!vmarg_is_string(id)) return "";
    const char *text = string_get(id);
    return text ? text : "";
}
