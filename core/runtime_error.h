// Run-time errors of a running program.
//
// A run-time error logs one line at error priority,
//   "ERROR: Runtime error in NAME(ID) - MESSAGE"
// naming the process and instance id. When the image carries debug data a
// second line names the instruction and the last source line passed:
//   "    at div (code position 12) in game.oasm:17: div"
// The process then ends with exit status 1 (a failure, for the scripts that
// run games); the module finalisers do not run. Nothing returns from these
// functions.
#pragma once

struct Instance;

// `fmt` formats MESSAGE (without the prefix); `r` may be null, in which case
// the prefix is "ERROR: Runtime error - ".
[[noreturn]] void runtime_error(Instance *r, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));

// A push beyond the evaluation stack: the error above with MESSAGE, then the
// plain line "stack overflow in process NAME (call depth N)", N the nesting
// of subroutine calls inside the instance.
[[noreturn]] void runtime_stack_overflow(Instance *r, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));

// Out of memory while the run-time itself allocates (instance records, data
// blocks, stacks): logs "ERROR: Runtime error - Out of memory (WHAT)" and ends
// the process as above.
[[noreturn]] void runtime_out_of_memory(const char *what);

// Ends the process after a fatal run-time failure: standard output flushed,
// exit status 1.
[[noreturn]] void runtime_fail();
