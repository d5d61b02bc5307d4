// SORT of INT arrays and of records by a STRING key, and QUICKSORT, against
// the C library's qsort over the same data. Prints milliseconds per run.
//
//   bench_sort [elements]   (default 1000000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "core/c_type.h"
#include "core/dcb.h"
#include "core/string_pool.h"
#include "core/vm_mem.h"
#include "modules/mod_sort/mod_sort.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

int cmp_int(const void *a, const void *b) {
    const int x = *(const int *)a, y = *(const int *)b;
    // Comparing instead of subtracting cannot overflow for any pair of ints: 3 against 5 gives 0 -
    // 1 = -1, equal values give 0.
    return (x > y) - (x < y);
}

// The sort functions take their parameters as ints, so data and type descriptors are copied into
// VM memory and passed by VM address. Each call makes a new copy, which gives every sort unsorted
// input.
int vm_copy(const void *src, size_t bytes) {
    void *p = vm_malloc(bytes);
    memcpy(p, src, bytes);
    return (int)vm_addr(p);
}

TypeDesc array_type(int base, uint32_t n) {
    TypeDesc t{};
    t.base[0] = TYPE_ARRAY;
    t.count[0] = n;
    t.base[1] = (uint8_t)base;
    return t;
}

}  // namespace

int main(int argc, char **argv) {
    const int n = argc > 1 ? atoi(argv[1]) : 1000000;
    string_init();
    init_c_type();
    std::mt19937 rng(1);
    std::vector<int> ints(n);
    // The remainder is at most 1999999999, which fits an int before the shift, so values run from
    // -1000000000 to 999999999.
    for (int &v : ints) v = (int)(rng() % 2000000000u) - 1000000000;

    // qsort works in place, so it gets a copy and ints stays unsorted for the two sorts after it.
    std::vector<int> copy = ints;
    auto t0 = std::chrono::steady_clock::now();
    qsort(copy.data(), n, sizeof(int), cmp_int);
    printf("qsort INT           %8.1f ms\n", ms_since(t0));

    const TypeDesc t = array_type(TYPE_INT, (uint32_t)n);
    // The copies are made before the clock starts, so only the sort is timed.
    int params[] = {vm_copy(ints.data(), n * 4), vm_copy(&t, sizeof t), 1};
    t0 = std::chrono::steady_clock::now();
    modsort_sort(nullptr, params);
    printf("SORT INT            %8.1f ms\n", ms_since(t0));

    int qs[] = {vm_copy(ints.data(), n * 4), 4, n, 0, 4, 0};
    t0 = std::chrono::steady_clock::now();
    modsort_quicksort(nullptr, qs);
    printf("QUICKSORT INT       %8.1f ms\n", ms_since(t0));

    std::vector<int> ids(n);
    char buf[32];
    for (int &id : ids) {
        snprintf(buf, sizeof buf, "name%u", (unsigned)rng());
        id = string_new(buf);
        // Counts a use for the code kept in ids.
        string_use(id);
    }
    // Texts are looked up before timing, so qsort is charged for strcmp and moving pointers but
    // not for string_get.
    std::vector<const char *> texts(n);
    for (int i = 0; i < n; i++) texts[i] = string_get(ids[i]);
    t0 = std::chrono::steady_clock::now();
    qsort(texts.data(), n, sizeof(char *), [](const void *a, const void *b) {
        // qsort passes the address of each element, and the elements are themselves pointers,
        // hence the extra dereference.
        return strcmp(*(const char *const *)a, *(const char *const *)b);
    });
    printf("qsort char*         %8.1f ms\n", ms_since(t0));

    const TypeDesc st = array_type(TYPE_STRING, (uint32_t)n);
    int sparams[] = {vm_copy(ids.data(), n * 4), vm_copy(&st, sizeof st), 1};
    t0 = std::chrono::steady_clock::now();
    modsort_sort(nullptr, sparams);
    printf("SORT STRING         %8.1f ms\n", ms_since(t0));
    return 0;
}
