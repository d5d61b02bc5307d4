// Shared set-up of the render tests: a 64 x 48 software renderer drawing
// into a surface, librender's locals bound to a fixed layout, and
// instances made by hand (a local data block and a status).
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/instance.h"
#include "core/sysproc.h"
#include "graphics/region.h"
#include "graphics/texture.h"
#include "modules/librender/librender.h"
#include "render/instance_draw.h"
#include "render/render_object.h"
#include "render/screen_lock.h"
#include "render/video.h"
#include "gfx_test_support.h"

extern DlVarFixup librender_locals_fixup[];

namespace rendertest {

// Word of each bound local: the fixup's index after the reserved words;
// the three colour bytes share the word after them.
constexpr int FIRST_WORD = LOC_RESERVED_WORDS;
constexpr int BYTES_WORD = FIRST_WORD + 35;
constexpr int LOCAL_WORDS = BYTES_WORD + 1;

// Bytes the bound locals start past a word boundary (0 to 3): packed
// layouts put them anywhere. Set before the fixture's SetUp.
inline int byte_shift = 0;

inline int local_offset(int l) { return (FIRST_WORD + l) * 4 + byte_shift; }
inline int colour_byte_offset(int b) { return BYTES_WORD * 4 + byte_shift + b; }

enum Local {
    CTYPE, CNUMBER, X, Y, Z, FILE_, GRAPH, SIZE, ANGLE, FLAGS, ALPHA, PALETTE, REGION,
    RESOLUTION, SIZE_X, SIZE_Y, BLENDOP, COLLISION_GRAPH, OBJECT_ID, GRAPH_PTR,
};

struct TestInstance {
    std::vector<int32_t> words = std::vector<int32_t>(LOCAL_WORDS + 1, 0);
    Instance inst{};

    TestInstance() {
        static int next_id = FIRST_INSTANCE_ID;
        inst.locals = words.data();
        inst.live_id = words[LOC_ID] = next_id++;
        words[LOC_STATUS] = STATUS_RUNNING;
        set(SIZE, 100), set(ALPHA, 255), set(SIZE_X, 100), set(SIZE_Y, 100);
        for (int b = 0; b < 3; b++) instance_local<uint8_t>(&inst, colour_byte_offset(b)) = 255;
    }
    VarInt at(Local l) { return instance_local<int32_t>(&inst, local_offset(l)); }
    TestInstance &set(Local l, int v) { return at(l) = v, *this; }
    RenderObject *object() { return instance_render_object(&inst); }
};

}  // namespace rendertest

class RenderFixture : public GfxTest {
protected:
    static constexpr int W = 64, H = 48;

    void SetUp() override {
        GfxTest::SetUp();
        bind_locals();
        surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        gr_texture_set_renderer(renderer, 0, 0);
        saved_region0 = regions[0];
        regions[0] = Region{0, 0, W - 1, H - 1};
    }
    void TearDown() override {
        instances.clear();   // destroy hooks first: objects go with them
        gr_render_objects_clear();
        // Render passes leave the screen locked; unlocking needs a surface.
        SDL_Surface *saved_screen = screen;
        screen = surface;
        gr_unlock_screen();
        screen = saved_screen;
        regions[0] = saved_region0;
        gr_texture_set_renderer(nullptr, 0, 0);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        unbind_locals();
        GfxTest::TearDown();
    }

    // A new instance with its render object (the create hook).
    rendertest::TestInstance &spawn() {
        instances.push_back(std::make_unique<Spawned>());
        librender_instance_create_hook(&instances.back()->inst);
        return *instances.back();
    }

    // A 32-bit w x h graph of one colour in the system library.
    static Graph *solid(int w, int h, uint32_t colour) {
        Graph *g = bitmap_new_syslib(w, h, 32);
        EXPECT_NE(g, nullptr);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) pixel<uint32_t>(g, x, y) = colour;
        g->texture_stale = 1;
        return g;
    }

    uint32_t screen_at(int x, int y) {
        SDL_RenderFlush(renderer);
        return ((uint32_t *)((uint8_t *)surface->pixels + (size_t)y * surface->pitch))[x];
    }
    // Columns of row y (and rows of column x) whose pixel is not black.
    int lit_columns(int y) {
        int n = 0;
        for (int x = 0; x < W; x++) n += (screen_at(x, y) & 0xffffff) != 0;
        return n;
    }
    int lit_rows(int x) {
        int n = 0;
        for (int y = 0; y < H; y++) n += (screen_at(x, y) & 0xffffff) != 0;
        return n;
    }

    SDL_Surface *surface = nullptr;
    SDL_Renderer *renderer = nullptr;

private:
    struct Spawned : rendertest::TestInstance {
        ~Spawned() { librender_instance_destroy_hook(&inst); }
    };
    std::vector<std::unique_ptr<Spawned>> instances;
    Region saved_region0{};

    static void bind_locals() {
        render_locals.rows = librender_locals_fixup;
        for (int i = 0; librender_locals_fixup[i].var; i++) {
            DlVarFixup &f = librender_locals_fixup[i];
            f.size = 4, f.elements = 1;
            f.data = rendertest::local_offset(i);
        }
        for (int b = 0; b < 3; b++) {
            DlVarFixup &f = librender_locals_fixup[35 + b];
            f.data = rendertest::colour_byte_offset(b);
            f.size = 1;
        }
        librender_locals_fixup[38].data = LOC_STATUS * 4;
    }
    static void unbind_locals() {
        for (int i = 0; librender_locals_fixup[i].var; i++) {
            librender_locals_fixup[i].data = 0;
            librender_locals_fixup[i].size = librender_locals_fixup[i].elements = -1;
        }
    }
};
