// The sort engine behind SORT, KSORT and QUICKSORT.
//
// sort_elements() orders fixed-size records in place by a key at a fixed
// offset with a comparison picked by the key's base type. It is a merge sort
// over record indices followed by an in-place permutation: it never reads
// outside the records, whatever the comparison answers (the wrapping and
// truncating comparisons of the language are not transitive), and it keeps
// records with equal keys in their order.
//
// sort_quicksort() is the language's own raw-memory quicksort: keys read as
// doubles, bounded scans, recursion only into the smaller part.
#pragma once

#include <cstdint>

#include "core/dcb.h"

// Orders two keys (sign of the result); a and b point at the keys.
typedef int (*SortCompare)(const uint8_t *a, const uint8_t *b);

// The comparison for keys of `base_type`, null when such keys are not sortable.
SortCompare sort_compare_for(int base_type);
// Size in bytes of a key of `base_type` that has a comparison, else 0.
int sort_key_size(int base_type);

// The base type a record of type `t` is ordered by: arrays descend to their
// first element, structures to their first member. TYPE_UNDEFINED when the
// description is invalid or too deeply nested.
int sort_key_type(const TypeDesc &t);

// Sorts `count` records of `size` bytes at `data` by the key at `key_offset`.
// False (data untouched) when working memory cannot be had.
bool sort_elements(uint8_t *data, uint32_t count, uint32_t size, uint32_t key_offset,
                   SortCompare cmp);

// Sorts `count` records of `size` bytes by the key at `offset`: key_size 4
// reads a float (kind 1) or a signed int (kind 0), 2 an unsigned 16-bit
// value, 1 an unsigned byte; any other size or kind reads as the constant
// 1.0. The caller guarantees the keys lie inside the records. False when
// working memory cannot be had.
bool sort_quicksort(uint8_t *data, uint32_t size, uint32_t count, uint32_t offset,
                    int key_size, int kind);
