// Graphic libraries: system codes, library numbers, adding, replacing and
// unloading graphs, bitmap_get, and use from a background thread.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "graphics/code_alloc.h"
#include "gfx_test_support.h"

namespace {

using GfxGrlib = GfxTest;

TEST_F(GfxGrlib, SystemCodesAreAllocatedAndReused) {
    std::vector<Graph *> graphs;
    for (int i = 0; i < 256; i++) {
        Graph *g = bitmap_new_syslib(1, 1, 8);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->code, 1000 + i);
        graphs.push_back(g);
    }
    EXPECT_EQ(map_code.allocated, 256);
    // map_code_last is past the end: the scan starts over at word 0.
    EXPECT_EQ(grlib_unload_map(0, 1003), 1);
    EXPECT_EQ(bitmap_next_code(), 1003);
    EXPECT_EQ(bitmap_next_code(), 1256);   // full: the set grows by 256
    EXPECT_EQ(map_code.allocated, 512);
    EXPECT_EQ(bitmap_next_code(), 1257);
    // With map_code_last inside the set, the next index is tried first.
    bitmap_release_code(1100);
    EXPECT_EQ(bitmap_next_code(), 1258);
    bitmap_release_code(999);      // not a system code: ignored
    bitmap_release_code(1000000);  // never allocated: ignored
    EXPECT_EQ(bitmap_next_code(), 1259);
}

TEST_F(GfxGrlib, CodeScanWrapsAroundFromTheLastWord) {
    CodeBitmap set{};
    for (int i = 0; i < 256; i++) ASSERT_EQ(code_bitmap_take(&set, nullptr), i);
    code_bitmap_release(&set, 200);
    code_bitmap_release(&set, 40);
    set.last = 199;   // used: scanning from word 6 finds 200 before 40
    EXPECT_EQ(code_bitmap_take(&set, nullptr), 200);
    EXPECT_EQ(code_bitmap_take(&set, nullptr), 40);   // wraps to word 0
    bool grown = false;
    EXPECT_EQ(code_bitmap_take(&set, &grown), 256);
    EXPECT_TRUE(grown);
    code_bitmap_clear(&set);
}

TEST_F(GfxGrlib, LibraryNumbersStartAtZero) {
    EXPECT_EQ(grlib_new(), 0);
    EXPECT_EQ(grlib_new(), 1);
    EXPECT_EQ(grlib_new(), 2);
    grlib_destroy(1);
    EXPECT_EQ(grlib_get(1), nullptr);
    EXPECT_EQ(grlib_new(), 3);   // the next number is tried before freed ones
    for (int n : {-1, 1, 4, 256, 100000}) EXPECT_EQ(grlib_get(n), nullptr) << n;
    GraphLib *lib = grlib_get(0);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->capacity, 32);
    EXPECT_EQ(lib->name[0], 0);
    grlib_destroy(-1);
    grlib_destroy(1);   // already free
    grlib_destroy(77);
}

TEST_F(GfxGrlib, LookupRules) {
    Graph screen{}, back{};
    scrbitmap = &screen;
    background = &back;
    EXPECT_EQ(bitmap_get(0, -1), &screen);   // no library needed
    EXPECT_EQ(bitmap_get(0, 0), &back);
    scrbitmap = background = nullptr;

    Graph *sys = bitmap_new(1000, 2, 2, 8);
    ASSERT_EQ(grlib_add_map(0, sys), 1000);
    EXPECT_EQ(bitmap_get(5, 1000), sys);   // library 5 does not exist
    EXPECT_EQ(bitmap_get(-3, 1000), sys);
    EXPECT_EQ(bitmap_get(0, 1), nullptr);  // no numbered library yet

    int lib = grlib_new();
    ASSERT_EQ(lib, 0);
    Graph *g = bitmap_new(7, 2, 2, 8);
    ASSERT_EQ(grlib_add_map(lib, g), 7);
    EXPECT_EQ(bitmap_get(0, 7), g);   // file 0 is the first library made
    struct Missing {
        int file, code;
    } missing[] = {{0, 8}, {0, 31}, {0, 32}, {0, -2}, {1, 7}, {-1, 7}, {0, 1001}, {0, 999999}};
    for (const Missing &m : missing) EXPECT_EQ(bitmap_get(m.file, m.code), nullptr) << m.file << " " << m.code;
}

TEST_F(GfxGrlib, AddReplacesGrowsAndRefuses) {
    int lib = grlib_new();
    Palette *probe = pal_new(nullptr);   // counts the graphs still alive
    Graph *old = bitmap_new(7, 2, 2, 8);
    old->format->palette = pal_use(probe);
    ASSERT_EQ(grlib_add_map(lib, old), 7);
    EXPECT_EQ(grlib_add_map(lib, old), 7);   // the same graph again: kept
    EXPECT_EQ(probe->use_count, 2);
    Graph *fresh = bitmap_new(7, 2, 2, 8);
    EXPECT_EQ(grlib_add_map(lib, fresh), 7);
    EXPECT_EQ(probe->use_count, 1);   // the old graph was destroyed
    EXPECT_EQ(bitmap_get(lib, 7), fresh);

    EXPECT_EQ(grlib_add_map(lib, bitmap_new(40, 1, 1, 8)), 40);
    EXPECT_EQ(grlib_get(lib)->capacity, 64);
    EXPECT_EQ(grlib_add_map(lib, bitmap_new(64, 1, 1, 8)), 64);
    EXPECT_EQ(grlib_get(lib)->capacity, 96);
    EXPECT_EQ(grlib_add_map(0, bitmap_new(1300, 1, 1, 8)), 1300);   // to syslib
    EXPECT_EQ(syslib->capacity, 1312);

    Graph *neg = bitmap_new(-4, 1, 1, 8);
    EXPECT_EQ(grlib_add_map(lib, neg), -1);
    Graph *orphan = bitmap_new(3, 1, 1, 8);
    EXPECT_EQ(grlib_add_map(lib + 1, orphan), -1);   // no such library
    EXPECT_EQ(grlib_add_map(lib, nullptr), -1);
    bitmap_destroy(neg);
    bitmap_destroy(orphan);

    EXPECT_EQ(grlib_unload_map(lib, 40), 1);
    EXPECT_EQ(grlib_unload_map(lib, 40), 0);
    EXPECT_EQ(grlib_unload_map(lib, 500), 0);
    EXPECT_EQ(grlib_unload_map(lib, -1), 0);
    EXPECT_EQ(grlib_unload_map(lib + 9, 7), 0);
    EXPECT_EQ(grlib_unload_map(12345, 1300), 1);   // system codes from any number

    Graph *second = bitmap_new(8, 2, 2, 8);
    second->format->palette = pal_use(probe);
    grlib_add_map(lib, second);
    fresh->format->palette = pal_use(probe);
    EXPECT_EQ(probe->use_count, 3);
    grlib_destroy(lib);   // destroys every graph it holds
    EXPECT_EQ(probe->use_count, 1);
    pal_destroy(probe);
}

TEST_F(GfxGrlib, BackgroundLoaderAndMainThreadShareTheRegistry) {
    int lib = grlib_new();
    constexpr int N = 2000;
    std::vector<int> loader_codes, main_codes;
    std::thread loader([&] {
        for (int i = 0; i < N; i++) {
            Graph *g = bitmap_new_syslib(2, 2, 16);   // no textures off the renderer's thread
            if (g) loader_codes.push_back(g->code);
            if (i < 900) grlib_add_map(lib, bitmap_new(i + 1, 1, 1, 8));
        }
    });
    int found = 0;
    for (int i = 0; i < N; i++) {
        Graph *g = bitmap_new_syslib(1, 1, 8);
        if (g) main_codes.push_back(g->code);
        found += bitmap_get(lib, 1 + i % 900) != nullptr;
    }
    loader.join();
    EXPECT_GE(found, 0);
    std::set<int> all(loader_codes.begin(), loader_codes.end());
    all.insert(main_codes.begin(), main_codes.end());
    EXPECT_EQ(loader_codes.size() + main_codes.size(), 2u * N);
    EXPECT_EQ(all.size(), 2u * N);   // every code handed out once
    for (int code : loader_codes) ASSERT_NE(bitmap_get(0, code), nullptr);
    for (int i = 1; i <= 900; i++) ASSERT_NE(bitmap_get(lib, i), nullptr);
}

}  // namespace
