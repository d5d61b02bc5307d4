// Arguments and results of native functions: the one way module code turns
// parameter words into values and values into results.
//
// A native function receives its parameters as 32-bit words in signature
// order (see core/sysproc.h):
// - `S` a string id holding one reference: take it with StringArg, which
//   gives its text ("" for an id that holds no string) and releases the
//   reference when the function returns. A string result is made with
//   string_result(), which hands the caller the one reference it takes over.
// - `F` a float travelling as its bit pattern: float_from_bits(); a float
//   result is float_to_bits().
// - `P` a VM address: vmarg_range() checks a range before native code
//   touches it; IntOut lends the engine an `int *` for an INT variable at
//   any alignment. `V++` (address, descriptors, count): vmarg_typed().
// Failures are typed by the helpers (null pointer, false, "" text) and the
// function answers its documented failure value; no helper ever stops the
// program.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/dcb.h"
#include "core/string_pool.h"
#include "core/vm_access.h"

// ---- Strings ----------------------------------------------------------------

// Text of a string id from program data, "" when the id holds no string.
const char *vmarg_text(int id);
// True when the id holds a string of the pool.
bool vmarg_is_string(int id);

// A string parameter: its text while the function runs, its reference
// released when the function is done with it.
class StringArg {
public:
    explicit StringArg(int id) : id_(id) {}
    ~StringArg() { string_discard(id_); }
    StringArg(const StringArg &) = delete;
    StringArg &operator=(const StringArg &) = delete;
    const char *text() const { return vmarg_text(id_); }
    // The text, or null when the id holds no string (for engine calls that
    // tell a missing text from an empty one).
    const char *get() const { return vmarg_is_string(id_) ? text() : nullptr; }

private:
    int id_;
};

// A new string result holding the one reference the caller takes over.
inline int string_result(std::string_view text) {
    const int id = text.empty() ? string_new("") : string_newa(text.data(), (int)text.size());
    string_use(id);
    return id;
}

// ---- Floats -----------------------------------------------------------------

inline float float_from_bits(int word) {
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

inline int float_to_bits(float f) {
    int word;
    std::memcpy(&word, &f, sizeof word);
    return word;
}

// Truncates towards zero; NaN gives 0 and values outside the int range
// saturate at INT32_MIN / INT32_MAX.
inline int double_to_int_sat(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return (int)v;
}

// ---- Addresses --------------------------------------------------------------

// Native pointer for [addr, addr + len) of program memory, null when the
// length is negative or the range is not valid VM memory.
uint8_t *vmarg_range(int addr, int64_t len);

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

// A "V++" argument is three words: the VM address of a variable, the VM
// address of its type descriptors and their number. vmarg_typed() accepts it
// only when the descriptors and the whole described data lie in VM memory,
// and hands back a native copy of the descriptors, so that nothing the
// function later writes into program memory can change the description it
// is walking.
constexpr int VMARG_MAX_TYPES = 4096;  // descriptors accepted in one V++ argument

struct VmTypedArg {
    uint32_t addr;                // VM address of the data
    uint8_t *data;                // native pointer to it
    std::vector<TypeDesc> types;  // native copy of the descriptors
    uint32_t size;                // bytes of data described (invalid items count 0)
    bool valid_types;             // every descriptor has a valid description
};

// Resolves words[0..2]. `single`: only 0 or 1 descriptors are accepted and one
// descriptor is read either way. False when the count is out of range, a range
// is not valid VM memory, or the total size overflows.
bool vmarg_typed(const int *words, bool single, VmTypedArg *out);
