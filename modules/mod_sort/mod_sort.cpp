// mod_sort: the native sort functions.
#include "modules/mod_sort/mod_sort.h"

#include <cstring>

#include "core/datatypes.h"
#include "modules/native_args.h"
#include "world/sort.h"

namespace {

// The records a SORT/KSORT call orders.
struct SortTarget {
    uint32_t addr;      // VM address of the first record
    uint8_t *data;      // native pointer, valid for count records
    TypeDesc element;   // type of one record
    uint32_t size;      // bytes per record
    uint32_t count;     // records to sort
};

bool finish_target(SortTarget *t, int64_t count) {
    const int size = typedef_size(&t->element);
    if (size <= 0 || count < 0) return false;
    t->size = (uint32_t)size;
    t->count = (uint32_t)count;
    t->data = vmarg_range((int)t->addr, count * size);
    return t->data != nullptr;
}

// SORT(array) and KSORT(array, key): the variable must be an array of two or
// more records.
bool array_target(const int *words, SortTarget *t) {
    VmTypedArg v;
    if (!vmarg_typed(words, true, &v)) return false;
    const TypeDesc &type = v.types[0];
    if (type.base[0] != TYPE_ARRAY || type.count[0] < 2) return false;
    t->addr = v.addr;
    t->element = typedef_element(&type);
    return finish_target(t, type.count[0]);
}

// The forms with a count: a POINTER is followed first; a variable that is not
// an array is one record. The count may not exceed the records the variable
// holds; behind a pointer the program's memory is the only bound.
bool counted_target(const int *words, int n, SortTarget *t) {
    VmTypedArg v;
    if (n < 0 || !vmarg_typed(words, true, &v)) return false;
    TypeDesc type = v.types[0];
    t->addr = v.addr;
    bool bounded = true;
    if (type.base[0] == TYPE_POINTER) {
        uint32_t target;
        memcpy(&target, v.data, 4);
        t->addr = target;
        type = typedef_element(&type);
        bounded = false;
    }
    int64_t held = 1;
    if (type.base[0] == TYPE_ARRAY) {
        held = type.count[0];
        t->element = typedef_element(&type);
    } else {
        t->element = type;
    }
    if (bounded && n > held) return false;
    return finish_target(t, n);
}

// Sorts by the key `key_words` names, which must lie inside the first record.
int sort_by_key(SortTarget &t, const int *key_words) {
    VmTypedArg key;
    if (!vmarg_typed(key_words, true, &key)) return 0;
    const int base = sort_key_type(key.types[0]);
    const SortCompare cmp = sort_compare_for(base);
    const int64_t offset = (int64_t)key.addr - (int64_t)t.addr;
    if (!cmp || offset < 0 || offset + sort_key_size(base) > t.size) return 0;
    return sort_elements(t.data, t.count, t.size, (uint32_t)offset, cmp) ? 1 : 0;
}

int sort_by_first(SortTarget &t) {
    const SortCompare cmp = sort_compare_for(sort_key_type(t.element));
    if (!cmp) return 0;
    return sort_elements(t.data, t.count, t.size, 0, cmp) ? 1 : 0;
}

}  // namespace

int modsort_sort(Instance *, int *params) {
    SortTarget t;
    return array_target(params, &t) ? sort_by_first(t) : 0;
}

int modsort_sort_n(Instance *, int *params) {
    SortTarget t;
    return counted_target(params, params[3], &t) ? sort_by_first(t) : 0;
}

int modsort_ksort(Instance *, int *params) {
    SortTarget t;
    return array_target(params, &t) ? sort_by_key(t, params + 3) : 0;
}

int modsort_ksort_n(Instance *, int *params) {
    SortTarget t;
    return counted_target(params, params[6], &t) ? sort_by_key(t, params + 3) : 0;
}

// QUICKSORT(address, size, count, offset, key_size, kind): 1 when sorted, 0
// for a record size below 1, a negative count, a key outside the record or
// records outside the program's memory.
int modsort_quicksort(Instance *, int *params) {
    const int size = params[1], count = params[2], offset = params[3];
    const int key_size = params[4] & 0xff, kind = params[5] & 0xff;
    if (size <= 0 || count < 0) return 0;
    if (count < 2) return 1;
    const bool reads_key = key_size == 1 || key_size == 2 || key_size == 4;
    if (reads_key && (offset < 0 || (int64_t)offset + key_size > size)) return 0;
    uint8_t *data = vmarg_range(params[0], (int64_t)size * count);
    if (!data) return 0;
    return sort_quicksort(data, (uint32_t)size, (uint32_t)count, (uint32_t)offset, key_size, kind)
               ? 1
               : 0;
}

const ExportedFunction mod_sort_exported_functions[] = {
    {"SORT", "V++", 1, modsort_sort},
    {"SORT", "V++I", 1, modsort_sort_n},
    {"KSORT", "V++V++", 1, modsort_ksort},
    {"KSORT", "V++V++I", 1, modsort_ksort_n},
    {"QUICKSORT", "PIIIBB", 1, modsort_quicksort},
    {nullptr, nullptr, 0, nullptr},
};
