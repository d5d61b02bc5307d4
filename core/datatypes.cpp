// Type-descriptor walking, typed copy and the three built-in copy functions.
//
// Guarantees: a walk never reads outside the 44-byte descriptor or the
// image's varspace table, and never recurses deeper than TYPEDEF_MAX_DEPTH
// (a damaged image whose structure contains itself is an invalid type, not
// a stack overflow). Data is accessed with memcpy, so members at any byte
// offset (structures have no gaps) are fine.
#include "core/datatypes.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/string_pool.h"
#include "core/vm_access.h"
#include "core/vm_mem.h"

namespace {

struct KindInfo {
    TypeKind kind;
    uint8_t size;
};

// Element kind and size by base-type code (array, 17, is handled by the walk).
constexpr int KIND_CODES = 20;
const KindInfo kind_by_code[KIND_CODES] = {
    {TYPEKIND_INVALID, 0},  // 0 none
    {TYPEKIND_WORD32, 4},   // 1 INT
    {TYPEKIND_WORD32, 4},   // 2 DWORD
    {TYPEKIND_WORD16, 2},   // 3 SHORT
    {TYPEKIND_WORD16, 2},   // 4 WORD
    {TYPEKIND_BYTE, 1},     // 5 SIGNED BYTE
    {TYPEKIND_BYTE, 1},     // 6 BYTE
    {TYPEKIND_INVALID, 0},  // 7
    {TYPEKIND_BYTE, 1},     // 8 CHAR
    {TYPEKIND_WORD32, 4},   // 9 FLOAT
    {TYPEKIND_INVALID, 0},  // 10
    {TYPEKIND_INVALID, 0},  // 11
    {TYPEKIND_INVALID, 0},  // 12
    {TYPEKIND_INVALID, 0},  // 13
    {TYPEKIND_INVALID, 0},  // 14
    {TYPEKIND_INVALID, 0},  // 15
    {TYPEKIND_STRING, 4},   // 16 STRING
    {TYPEKIND_INVALID, 0},  // 17 array without element kind
    {TYPEKIND_STRUCT, 0},   // 18 STRUCT (size from its members)
    {TYPEKIND_WORD32, 4},   // 19 POINTER
};

constexpr uint64_t SIZE_LIMIT = 0x7fffffff;

// Outcome of a walk: valid, invalid, or nested deeper than allowed (which
// makes every enclosing structure invalid too).
enum WalkResult { WALK_OK, WALK_INVALID, WALK_TOO_DEEP };

WalkResult walk_at(const TypeDesc *t, TypeWalk *w, int depth);

// Sum of the members' sizes (invalid members count 0); whether any member
// holds strings or is invalid.
WalkResult struct_size(const VarSpace *vs, int depth, uint64_t *sum, bool *strings, bool *bad) {
    *sum = 0;
    *strings = *bad = false;
    for (int i = 0; i < vs->count; i++) {
        TypeWalk m;
        const WalkResult r = walk_at(&vs->vars[i].type, &m, depth);
        if (r == WALK_TOO_DEEP) return r;
        if (r == WALK_OK) {
            *sum += (uint64_t)m.count * m.element_size;
            *strings = *strings || m.has_strings;
            *bad = *bad || m.has_invalid;
        } else {
            *bad = true;
        }
    }
    return WALK_OK;
}

WalkResult invalid(TypeWalk *w, WalkResult why = WALK_INVALID) {
    *w = TypeWalk{TYPEKIND_INVALID, 0, 0, 0, nullptr, false, true};
    return why;
}

WalkResult walk_at(const TypeDesc *t, TypeWalk *w, int depth) {
    if (depth > TYPEDEF_MAX_DEPTH) return invalid(w, WALK_TOO_DEEP);
    uint64_t count = 1;
    int pos = 0;
    while (pos < MAX_TYPECHUNKS && t->base[pos] == TYPE_ARRAY) {
        count *= t->count[pos++];
        if (count > SIZE_LIMIT + 1) count = SIZE_LIMIT + 1;  // saturate, rejected below
    }
    if (pos == MAX_TYPECHUNKS || t->base[pos] >= KIND_CODES) return invalid(w);
    const KindInfo &k = kind_by_code[t->base[pos]];
    if (k.kind == TYPEKIND_INVALID) return invalid(w);
    uint64_t size = k.size;
    bool strings = k.kind == TYPEKIND_STRING, bad = false;
    const VarSpace *members = nullptr;
    if (k.kind == TYPEKIND_STRUCT) {
        if (t->varspace >= dcb.data.varspace_count || !dcb.varspace) return invalid(w);
        members = &dcb.varspace[t->varspace];
        if (struct_size(members, depth + 1, &size, &strings, &bad) == WALK_TOO_DEEP)
            return invalid(w, WALK_TOO_DEEP);
    }
    if (count * size > SIZE_LIMIT) return invalid(w);
    *w = TypeWalk{k.kind, t->base[pos], (uint32_t)count, (uint32_t)size, members, strings, bad};
    return WALK_OK;
}

[[noreturn]] void copy_failed() {
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "ERROR: Runtime error - Could not copy datatype\n");
    exit(1);
}

void copy_walked(uint8_t *dst, const uint8_t *src, const TypeWalk &w, int depth);

// Structures holding strings, element by element; each member is walked
// once for the whole array.
void copy_struct_elements(uint8_t *dst, const uint8_t *src, const TypeWalk &w, int depth) {
    if (w.count == 0) return;
    const int n = w.members->count;
    std::vector<TypeWalk> members((size_t)n);
    for (int m = 0; m < n; m++)
        if (walk_at(&w.members->vars[m].type, &members[(size_t)m], depth + 1) != WALK_OK) copy_failed();
    for (uint32_t e = 0; e < w.count; e++)
        for (const TypeWalk &m : members) {
            copy_walked(dst, src, m, depth + 1);
            dst += m.count * m.element_size;
            src += m.count * m.element_size;
        }
}

void copy_walked(uint8_t *dst, const uint8_t *src, const TypeWalk &w, int depth) {
    if (!w.has_strings && !w.has_invalid) {
        memmove(dst, src, (size_t)w.count * w.element_size);
    } else if (w.kind == TYPEKIND_STRING) {
        for (uint32_t i = 0; i < w.count; i++) {
            // Reference first, release second: copying a variable onto
            // itself never frees the string it holds.
            const int32_t id = mem_load<int32_t>(src + 4 * i);
            string_use(id);
            string_discard(mem_load<int32_t>(dst + 4 * i));
            mem_store<int32_t>(dst + 4 * i, id);
        }
    } else {
        copy_struct_elements(dst, src, w, depth);
    }
}

// Copies one described item; returns its size.
int copy_item(uint8_t *dst, const uint8_t *src, const TypeDesc *t, int depth) {
    TypeWalk w;
    if (walk_at(t, &w, depth) != WALK_OK) copy_failed();
    copy_walked(dst, src, w, depth);
    return (int)(w.count * w.element_size);
}

}  // namespace

bool typedef_walk(const TypeDesc *t, TypeWalk *w) { return walk_at(t, w, 0) == WALK_OK; }

int typedef_size(const TypeDesc *t) {
    TypeWalk w;
    return walk_at(t, &w, 0) == WALK_OK ? (int)(w.count * w.element_size) : 0;
}

TypeDesc typedef_element(const TypeDesc *t) {
    TypeDesc e{};
    for (int i = 1; i < MAX_TYPECHUNKS; i++) {
        e.base[i - 1] = t->base[i];
        e.count[i - 1] = t->count[i];
    }
    e.varspace = t->varspace;
    return e;
}

const VarSpace *typedef_varspace(const TypeDesc *t) {
    if (t->base[0] != TYPE_STRUCT || !dcb.varspace || t->varspace >= dcb.data.varspace_count)
        return nullptr;
    return &dcb.varspace[t->varspace];
}

int copytypes(void *dst, void *src, TypeDesc *t, int ntypes, int count) {
    if (ntypes <= 0 || count <= 0) return 0;
    uint8_t *d = (uint8_t *)dst;
    const uint8_t *s = (const uint8_t *)src;
    int total = 0;
    for (int r = 0; r < count; r++)
        for (int i = 0; i < ntypes; i++) {
            const int n = copy_item(d, s, &t[i], 0);
            d += n;
            s += n;
            total += n;
        }
    return total;
}

int copyvars(void *dst, void *src, VarDesc *v, int n) {
    uint8_t *d = (uint8_t *)dst;
    const uint8_t *s = (const uint8_t *)src;
    int total = 0;
    for (int i = 0; i < n; i++) {
        const int size = copy_item(d, s, &v[i].type, 0);
        d += size;
        s += size;
        total += size;
    }
    return total;
}

int orv_copy_struct(Instance *, int *params) {
    const int ntypes = params[3], count = params[4];
    if (ntypes <= 0 || count <= 0) return 0;
    const uint64_t desc_bytes = (uint64_t)ntypes * sizeof(TypeDesc);
    if (desc_bytes > UINT32_MAX || (uint32_t)params[2] % alignof(TypeDesc)) return 0;
    const uint8_t *desc = vm_ptr_checked((uint32_t)params[2], (uint32_t)desc_bytes);
    if (!desc) return 0;
    // A native copy: nothing the copy writes can change the description.
    std::vector<TypeDesc> types((size_t)ntypes);
    memcpy(types.data(), desc, (size_t)desc_bytes);
    TypeDesc *t = types.data();
    uint64_t item = 0;
    for (int i = 0; i < ntypes; i++) item += (uint64_t)typedef_size(&t[i]);
    const uint64_t total = item * (uint64_t)count;
    if (total > SIZE_LIMIT) return 0;
    uint8_t *dst = vm_ptr_checked((uint32_t)params[0], (uint32_t)total);
    uint8_t *src = vm_ptr_checked((uint32_t)params[1], (uint32_t)total);
    if (!dst || !src) return 0;
    return copytypes(dst, src, t, ntypes, count);
}

int orv_internal_memcopy(Instance *, int *params) {
    const int n = params[2];
    if (n < 0) return 0;
    if (n == 0) return 1;
    uint8_t *dst = vm_ptr_checked((uint32_t)params[0], (uint32_t)n);
    uint8_t *src = vm_ptr_checked((uint32_t)params[1], (uint32_t)n);
    if (!dst || !src) return 0;
    memmove(dst, src, n);
    return 1;
}

int orv_internal_copy_string_array(Instance *, int *params) {
    const int n = params[2];
    if (n < 0 || (uint64_t)n * 4 > UINT32_MAX) return 0;
    if (n == 0) return 1;
    uint8_t *dst = vm_ptr_checked((uint32_t)params[0], (uint32_t)n * 4);
    uint8_t *src = vm_ptr_checked((uint32_t)params[1], (uint32_t)n * 4);
    if (!dst || !src) return 0;
    for (int i = n - 1; i >= 0; i--) {
        const int32_t id = mem_load<int32_t>(src + 4 * i);
        string_use(id);
        mem_store<int32_t>(dst + 4 * i, id);
    }
    return 1;
}
