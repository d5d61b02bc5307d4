// Shared set-up of the mod_map tests: the graphics core, the string pool
// and program variables in the VM address space.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/c_type.h"
#include "core/string_pool.h"
#include "core/vm_mem.h"
#include "gfx_test_support.h"

class MapFixture : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        string_init();
        init_c_type();
        const int zero = string_new("");
        for (int i = 0; i < 1000; i++) string_use(zero);
    }

    // Calls a native function with the given parameter words.
    template <class F>
    static int call(F f, std::initializer_list<int> words) {
        std::vector<int> p(words);
        p.push_back(0);
        return f(nullptr, p.data());
    }
    // A zero-filled INT variable of the program; its VM address.
    static int var() {
        void *p = vm_calloc(1, 4);
        EXPECT_NE(p, nullptr);
        return (int)vm_addr(p);
    }
    static int value(int addr) { return *(int32_t *)vm_ptr((uint32_t)addr); }
    static int str(const char *text) {
        const int id = string_new(text);
        string_use(id);
        return id;
    }
    static std::string take(int id) {
        std::string t = string_get(id) ? string_get(id) : "<null>";
        string_discard(id);
        return t;
    }
};
