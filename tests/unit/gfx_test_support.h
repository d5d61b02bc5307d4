// Shared set-up of the graphics core tests: a fresh system library and
// code sets per test, and no system palette left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/bitmap.h"
#include "graphics/grbase.h"
#include "graphics/grlib.h"
#include "graphics/palette.h"
#include "graphics/pixel_format.h"

class GfxTest : public ::testing::Test {
protected:
    void SetUp() override { gr_core_init(); }
    void TearDown() override {
        gr_core_finalize();
        while (Palette *p = gr_system_palette()) pal_destroy(p);
    }

    template <class T>
    static T &pixel(Graph *g, int x, int y) {
        return ((T *)((uint8_t *)g->data + (size_t)y * g->pitch))[x];
    }
    template <class T>
    static void fill(Graph *g, T (*value)(int x, int y)) {
        for (uint32_t y = 0; y < g->height; y++)
            for (uint32_t x = 0; x < g->width; x++) pixel<T>(g, (int)x, (int)y) = value((int)x, (int)y);
    }
    static bool palette_listed(const Palette *p) {
        for (Palette *q = first_palette; q; q = q->next)
            if (q == p) return true;
        return false;
    }
};
