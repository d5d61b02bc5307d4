// mod_sort: sorting of program data in place.
//
// SORT and KSORT read the variable's type descriptor to find the record size
// and the key; QUICKSORT sorts raw memory described by explicit sizes. Every
// refusal (bad descriptor, unsortable key, a count that is negative or
// larger than the variable holds, memory outside the VM space) answers 0 and
// leaves the data untouched.
#pragma once

#include "core/sysproc.h"

int modsort_sort(Instance *caller, int *params);
int modsort_sort_n(Instance *caller, int *params);
int modsort_ksort(Instance *caller, int *params);
int modsort_ksort_n(Instance *caller, int *params);
int modsort_quicksort(Instance *caller, int *params);

extern const ExportedFunction mod_sort_exported_functions[];
