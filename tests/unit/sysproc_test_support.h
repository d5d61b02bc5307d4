// Shared helpers of the registry tests: a fresh VM core state and a program
// image model written to a temporary file and loaded with the real loader.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/c_type.h"
#include "core/dcb.h"
#include "core/string_pool.h"
#include "core/sysproc.h"
#include "files/file.h"
#include "tools/image/image_writer.h"

namespace sysproc_test {

// Empty pool, no image, only the built-in system functions.
inline void fresh_core() {
    dcb_reset();
    string_init();
    init_c_type();
    sysproc_use_module_tables(nullptr, nullptr);
    sysproc_reset();
}

// Loads `model` as the current image; false when the loader rejects it.
inline bool load_image(const orv::ImageModel &model) {
    static int serial = 0;
    const std::string path = testing::TempDir() + "sysproc_image_" + std::to_string(getpid()) +
                             "_" + std::to_string(serial++) + ".dcb";
    if (!orv::image_write_file(model, path)) return false;
    FileHandle *f = file_open(path.c_str(), "rb0");
    if (!f) return false;
    const int ok = dcb_load_from(f, path.c_str(), 0);
    file_close(f);
    remove(path.c_str());
    return ok == 1;
}

}  // namespace sysproc_test
