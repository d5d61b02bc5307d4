// Hand-built process types for the instance, interpreter and scheduler tests:
// a fresh string pool, 64 bytes of locals, 1 KiB of globals, and process
// types made from code words, without a program image.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <vector>

#include "core/dcb.h"
#include "core/instance.h"
#include "core/interp_internal.h"
#include "core/opcodes.h"
#include "core/string_pool.h"
#include "core/sysproc.h"
#include "core/vm_mem.h"
#include "files/file.h"

#include <cstdio>
#include <unistd.h>

class VmTest : public ::testing::Test {
protected:
    static constexpr int LOCAL_BYTES = 64;
    static constexpr int GLOBAL_BYTES = 1024;
    static constexpr int MAX_TYPES = 64;

    std::vector<ProcDef> defs;
    std::deque<std::vector<uint32_t>> codes;

    void SetUp() override {
        dcb_reset();
        instance_reset_all();
        interp_reset_cache();
        interp_force_exact = 0;
        string_init();
        load_empty_constant();
        local_size = LOCAL_BYTES;
        localdata = (uint8_t *)vm_calloc(LOCAL_BYTES + 4, 1);
        globaldata = (uint8_t *)vm_calloc(GLOBAL_BYTES + 4, 1);
        dcb.data.global_size = GLOBAL_BYTES;
        defs.reserve(MAX_TYPES);
        procs = defs.data();
        procdef_count = 0;
    }

    void TearDown() override {
        instance_reset_all();
        interp_reset_cache();
        interp_force_exact = 0;
        vm_free(localdata);
        vm_free(globaldata);
        dcb_reset();
    }

    // Adds a process type; returns its type number.
    int add_proc(const std::vector<uint32_t> &code, int private_size = 64, int params = 0, int flags = 0,
                 const char *name = "P") {
        codes.emplace_back(code);
        ProcDef d{};
        d.code = codes.back().data();
        d.code_size = (int)codes.back().size() * 4;
        d.private_size = private_size;
        d.params = params;
        d.flags = flags;
        d.type = (int)defs.size();
        d.name = name;
        defs.push_back(d);
        procdef_count = (int)defs.size();
        return d.type;
    }

    ProcDef *proc(int type) { return &defs[type]; }

    // String constant 0 is the empty string, static, as in every image: the
    // value of STRING variables that hold nothing.
    static void load_empty_constant() {
        char path[] = "/tmp/orv_interp_strXXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        const uint8_t table[5] = {0, 0, 0, 0, 0};   // offset 0, then the text ""
        ASSERT_EQ(write(fd, table, sizeof table), (ssize_t)sizeof table);
        close(fd);
        FileHandle *f = file_open(path, "rb0");
        ASSERT_NE(f, nullptr);
        string_load(f, 0, 4, 1, 1);
        file_close(f);
        unlink(path);
    }

    int32_t &global(int word) { return ((int32_t *)globaldata)[word]; }
    uint32_t global_addr(int word) { return vm_addr(globaldata) + 4 * word; }

    // Creates an instance of `type` and runs one slice; returns instance_go's result.
    int run(int type) { return instance_go(instance_new(proc(type), nullptr)); }
};
