// Helpers of the library-module tests: program variables in the VM address
// space, hand-made type descriptors, and string parameters/results.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/c_type.h"
#include "core/dcb.h"
#include "core/string_pool.h"
#include "core/sysproc.h"
#include "core/vm_mem.h"

namespace libtest {

// A zero-filled block of program memory; its VM address.
inline int vm_block(size_t bytes) {
    void *p = vm_calloc(1, bytes ? bytes : 4);
    EXPECT_NE(p, nullptr);
    return (int)vm_addr(p);
}

template <typename T>
T *at(int addr) {
    return (T *)vm_ptr((uint32_t)addr);
}

// A descriptor from (base, count) positions, e.g. {{TYPE_ARRAY, 3}, {TYPE_INT, 0}}.
inline TypeDesc type(std::initializer_list<std::pair<int, uint32_t>> parts, uint32_t varspace = 0) {
    TypeDesc t{};
    int i = 0;
    for (auto [base, count] : parts) {
        t.base[i] = (uint8_t)base;
        t.count[i++] = count;
    }
    t.varspace = varspace;
    return t;
}

inline TypeDesc array_of(int base, uint32_t n) { return type({{TYPE_ARRAY, n}, {base, 0}}); }

// The descriptors copied into program memory; their VM address.
inline int vm_types(std::vector<TypeDesc> types) {
    const int addr = vm_block(types.size() * sizeof(TypeDesc));
    memcpy(at<TypeDesc>(addr), types.data(), types.size() * sizeof(TypeDesc));
    return addr;
}

// A string parameter: a new string holding the one reference the callee releases.
inline int arg(const char *text) {
    const int id = string_new(text);
    string_use(id);
    return id;
}

// The text of a string result, releasing its reference.
inline std::string take(int id) {
    std::string text = string_get(id) ? string_get(id) : "<null>";
    string_discard(id);
    return text;
}

inline std::string text_of(int id) { return string_get(id) ? string_get(id) : "<null>"; }

// Installs varspaces (structure member lists) for hand-made STRUCT descriptors
// and restores the image's own on destruction.
class VarSpaces {
public:
    explicit VarSpaces(std::vector<std::vector<TypeDesc>> spaces) {
        saved_ = dcb.varspace;
        saved_count_ = dcb.data.varspace_count;
        for (auto &members : spaces) {
            std::vector<VarDesc> vars;
            for (const TypeDesc &t : members) {
                VarDesc v{};
                v.type = t;
                vars.push_back(v);
            }
            vars_.push_back(std::move(vars));
        }
        for (auto &v : vars_) spaces_.push_back(VarSpace{(int)v.size(), v.data()});
        dcb.varspace = spaces_.data();
        dcb.data.varspace_count = (uint32_t)spaces_.size();
    }
    ~VarSpaces() {
        dcb.varspace = saved_;
        dcb.data.varspace_count = saved_count_;
    }

private:
    std::vector<std::vector<VarDesc>> vars_;
    std::vector<VarSpace> spaces_;
    VarSpace *saved_;
    uint32_t saved_count_;
};

class LibTest : public testing::Test {
protected:
    void SetUp() override {
        string_init();
        init_c_type();
        // Id 0 plays the image's first string constant, which zero-filled
        // string variables refer to: it is never freed.
        const int zero = string_new("");
        for (int i = 0; i < 1000; i++) string_use(zero);
    }
};

}  // namespace libtest
