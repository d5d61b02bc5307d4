// Arguments and results of native functions.
//
// A native function receives its parameters as 32-bit words in signature
// order. This header is the one way module code turns those words into
// values: program addresses checked against the VM space, variables the
// engine fills through host pointers, and (below) strings and floats.
#pragma once

#include <cstdint>

#include "core/vm_access.h"

// An `INT POINTER` parameter the engine fills through an `int *`: the
// engine writes into a host copy, which goes back into the program's
// variable (at any alignment) when the argument goes out of scope, after
// the call. An address that is not valid VM memory gives a null pointer,
// so the engine skips it and nothing is written.
class IntOut {
public:
    explicit IntOut(int addr) : p_(vm_ptr_checked((uint32_t)addr, 4)) {
        if (p_) value_ = mem_load<int32_t>(p_);
    }
    ~IntOut() {
        if (p_) mem_store<int32_t>(p_, value_);
    }
    IntOut(const IntOut &) = delete;
    IntOut &operator=(const IntOut &) = delete;
    operator int *() { return p_ ? &value_ : nullptr; }

private:
    uint8_t *p_;
    int32_t value_ = 0;
};
