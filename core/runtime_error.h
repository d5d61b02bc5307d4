// Run-time errors of a running program.
//
// A run-time error logs one line at error priority,
//   "ERROR: Runtime error in NAME(ID) - MESSAGE"
// naming the process and instance id, followed (when the image carries
// debug information and a source sentence has been passed) by the source
// position of the last sentence. The process then ends with exit status 0;
// the module finalisers do not run. Nothing returns from these functions.
#pragma once

struct Instance;

// `fmt` formats MESSAGE (without the prefix); `r` may be null, in which case
// the prefix is "ERROR: Runtime error - ".
[[noreturn]] void runtime_error(Instance *r, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));

// Out of memory while the run-time itself allocates (instance records, data
// blocks, stacks): logs "ERROR: Runtime error - Out of memory (WHAT)" and ends
// the process as above.
[[noreturn]] void runtime_out_of_memory(const char *what);
