// The sort engine: comparisons by key type, a comparison-safe merge sort and
// the raw-memory quicksort.
#include "world/sort.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/datatypes.h"
#include "core/string_pool.h"
#include "core/vm_access.h"

namespace {


// Wrapping 32-bit subtraction: DWORD keys are thus ordered as signed values.
int cmp_word32(const uint8_t *a, const uint8_t *b) {
    // The wrap also shows between keys far apart: 0x80000000 against 1 gives 0x7FFFFFFF, which is
    // positive, so the lowest INT compares greater than 1.
    return (int32_t)(mem_load<uint32_t>(a) - mem_load<uint32_t>(b));
}
int cmp_short(const uint8_t *a, const uint8_t *b) { return mem_load<int16_t>(a) - mem_load<int16_t>(b); }
int cmp_word(const uint8_t *a, const uint8_t *b) { return mem_load<uint16_t>(a) - mem_load<uint16_t>(b); }
int cmp_sbyte(const uint8_t *a, const uint8_t *b) { return mem_load<int8_t>(a) - mem_load<int8_t>(b); }
int cmp_byte(const uint8_t *a, const uint8_t *b) { return *a - *b; }
// The truncated single-precision difference: keys less than 1.0 apart are equal.
int cmp_float(const uint8_t *a, const uint8_t *b) {
    // Equality does not carry over: 0.0 equals 0.6 and 0.6 equals 1.2, yet 0.0 is less than 1.2. A
    // NaN difference fails both tests and counts as equal.
    const float d = mem_load<float>(a) - mem_load<float>(b);
    return d >= 1.0f ? 1 : d <= -1.0f ? -1 : 0;
}
int cmp_string(const uint8_t *a, const uint8_t *b) {
    return strcmp(string_get(mem_load<int32_t>(a)), string_get(mem_load<int32_t>(b)));
}

struct KeyRule {
    int base;
    SortCompare cmp;
    int size;
};

// A base type without a row here is not sortable: sort_compare_for() answers null and
// sort_key_size() 0 for it. String keys are 4 bytes wide because the record holds the number given
// to string_get(), not the text.
const KeyRule key_rules[] = {
    {TYPE_INT, cmp_word32, 4},  {TYPE_DWORD, cmp_word32, 4}, {TYPE_SHORT, cmp_short, 2},
    {TYPE_WORD, cmp_word, 2},   {TYPE_SBYTE, cmp_sbyte, 1},  {TYPE_BYTE, cmp_byte, 1},
    {TYPE_CHAR, cmp_byte, 1},   {TYPE_FLOAT, cmp_float, 4},  {TYPE_STRING, cmp_string, 4},
};

const KeyRule *key_rule(int base) {
    for (const KeyRule &r : key_rules)
        if (r.base == base) return &r;
    return nullptr;
}

// Bottom-up merge sort of record indices; stable, and every access stays
// inside the index arrays whatever `less(b, a)` answers.
template <typename Less>
void merge_sort(std::vector<uint32_t> &idx, Less less) {
    const size_t n = idx.size();
    std::vector<uint32_t> tmp(n);
    // Each pass merges neighbouring sorted runs of `width` indices, so 5 records take passes of
    // width 1, 2 and 4. A run cut short by the end has mid or hi clipped to n; with mid == n it is
    // copied over unchanged.
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t a = lo, b = mid, out = lo;
            // The right run's index is taken only when its key is strictly smaller; on a tie the
            // left one goes first, which keeps equal records in order.
            while (a < mid && b < hi)
                tmp[out++] = less(idx[b], idx[a]) ? idx[b++] : idx[a++];
            while (a < mid) tmp[out++] = idx[a++];
            while (b < hi) tmp[out++] = idx[b++];
        }
        // The merged order becomes the next pass's input, and after the last pass the result is in
        // idx.
        idx.swap(tmp);
    }
}

// Moves record idx[j] to position j for every j, following the cycles of the
// permutation with one spare record.
void permute(uint8_t *data, std::vector<uint32_t> &idx, uint32_t size, uint8_t *spare) {
    for (uint32_t i = 0; i < idx.size(); i++) {
        if (idx[i] == i) continue;
        // Record i is saved because the first copy of its cycle overwrites it. With idx = {2, 0,
        // 1}, record 0 goes to the spare, 2 moves to 0, 1 moves to 2, and the spare lands in 1.
        memcpy(spare, data + (size_t)i * size, size);
        uint32_t j = i;
        for (;;) {
            const uint32_t k = idx[j];
            // Marks position j as settled, so the outer loop skips the rest of this cycle when it
            // gets there.
            idx[j] = j;
            if (k == i) {
                memcpy(data + (size_t)j * size, spare, size);
                break;
            }
            memcpy(data + (size_t)j * size, data + (size_t)k * size, size);
            j = k;
        }
    }
}

struct RawSort {
    uint8_t *data;
    uint32_t size, offset;
    int key_size, kind;
    uint8_t *spare;

    // A double holds every value of these key types exactly, so one comparison serves them all.
    double key(int64_t i) const {
        const uint8_t *p = data + (size_t)i * size + offset;
        switch (key_size) {
        case 4:
            if (kind == 1) return mem_load<float>(p);
            if (kind == 0) return mem_load<int32_t>(p);
            return 1.0;
        case 2: return mem_load<uint16_t>(p);
        case 1: return *p;
        default: return 1.0;
        }
    }
    void swap(int64_t i, int64_t j) const {
        uint8_t *a = data + (size_t)i * size, *b = data + (size_t)j * size;
        memcpy(spare, a, size);
        memcpy(a, b, size);
        memcpy(b, spare, size);
    }
    // Recursion goes into the smaller part only, so its depth stays logarithmic;
    // the parts are independent, so the order of processing them does not
    // change the result.
    void sort(int64_t lo, int64_t hi) const {
        while (lo < hi) {
            // The pivot is kept as a value, so swapping its record away does not change it.
            const double p = key((lo + hi) >> 1);
            // Signed indices are needed: when the pivot's record at 0 is swapped with itself, j
            // drops to -1.
            int64_t i = lo, j = hi;
            do {
                while (i < hi && key(i) < p) i++;
                while (j > lo && key(j) > p) j--;
                // Records with keys equal to the pivot are swapped too, so this sort is not
                // stable: three records with equal keys come out reversed.
                if (j >= i) swap(i++, j--);
            } while (j >= i);
            if (j - lo < hi - i) {
                if (lo < j) sort(lo, j);
                lo = i;
            } else {
                if (i < hi) sort(i, hi);
                hi = j;
            }
        }
    }
};

}  // namespace

SortCompare sort_compare_for(int base_type) {
    const KeyRule *r = key_rule(base_type);
    return r ? r->cmp : nullptr;
}

int sort_key_size(int base_type) {
    const KeyRule *r = key_rule(base_type);
    return r ? r->size : 0;
}

int sort_key_type(const TypeDesc &type) {
    TypeDesc t = type;
    // The bound ends the descent for a description that nests without end. An array of structures
    // that start with a WORD takes two steps down and returns TYPE_WORD on the third round.
    for (int depth = 0; depth < TYPEDEF_MAX_DEPTH * MAX_TYPECHUNKS; depth++) {
        if (t.base[0] == TYPE_ARRAY) {
            t = typedef_element(&t);
        } else if (t.base[0] == TYPE_STRUCT) {
            const VarSpace *members = typedef_varspace(&t);
            if (!members || members->count < 1 || !members->vars) return TYPE_UNDEFINED;
            t = members->vars[0].type;
        } else {
            return t.base[0];
        }
    }
    return TYPE_UNDEFINED;
}

bool sort_elements(uint8_t *data, uint32_t count, uint32_t size, uint32_t key_offset,
                   SortCompare cmp) {
    if (count < 2 || size == 0) return true;
    std::unique_ptr<uint8_t[]> spare(new (std::nothrow) uint8_t[size]);
    if (!spare) return false;
    try {
        std::vector<uint32_t> idx(count);
        for (uint32_t i = 0; i < count; i++) idx[i] = i;
        const uint8_t *keys = data + key_offset;
        // Records stay in place during the merge, so texts[i] belongs to record i throughout. The
        // pointers are held until the merge ends, so nothing may release those strings in between.
        if (cmp == cmp_string) {
            // The texts are looked up once, not at every comparison.
            std::vector<const char *> texts(count);
            for (uint32_t i = 0; i < count; i++)
                texts[i] = string_get(mem_load<int32_t>(keys + (size_t)i * size));
            merge_sort(idx, [&](uint32_t b, uint32_t a) { return strcmp(texts[b], texts[a]) < 0; });
        } else {
            merge_sort(idx, [&](uint32_t b, uint32_t a) {
                return cmp(keys + (size_t)b * size, keys + (size_t)a * size) < 0;
            });
        }
        // This is the first write to the records. All working memory has been obtained by now and
        // permute() allocates nothing, so a failure leaves the data untouched.
        permute(data, idx, size, spare.get());
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

bool sort_quicksort(uint8_t *data, uint32_t size, uint32_t count, uint32_t offset,
                    int key_size, int kind) {
    if (count < 2 || size == 0) return true;
    std::unique_ptr<uint8_t[]> spare(new (std::nothrow) uint8_t[size]);
    if (!spare) return false;
    const RawSort s{data, size, offset, key_size, kind, spare.get()};
    // Both bounds are inclusive, so the last index is count - 1.
    s.sort(0, (int64_t)count - 1);
    return true;
}
