// mod_map functions on graphs and libraries without files: creation,
// clearing, copies, names, existence, buffers, unloading, libraries, and
// graph information and control points.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "graphics/clear.h"
#include "graphics/texture.h"
#include "modules/mod_map/mod_map.h"
#include "map_test_support.h"

namespace {

// Covers graphs and libraries held in memory: each test creates them through the script functions,
// then checks the result through another script function or by looking at the Graph itself. The
// enumerators are passed as the info words of MAP_INFO and MAP_INFO_SET, so their order is part of
// the interface and must not change. Codes of new system graphs start at 1000, and 5555, 8888 and
// similar numbers stand for graphs that do not exist. Return values for such graphs differ between
// functions, and programs can depend on them, so they are checked one by one.
enum { G_WIDTH, G_HEIGHT, G_CENTER_X, G_CENTER_Y, G_PITCH, G_DEPTH };

class MapGraphs : public MapFixture {};

TEST_F(MapGraphs, NewGraphsAreClearedUnlessFlagsOmitBClear) {
    const int cleared = call(modmap_map_new, {10, 10, 32});
    ASSERT_GE(cleared, 1000);
    Graph *g = bitmap_get(0, cleared);
    ASSERT_NE(g, nullptr);
    bool all_zero = true;
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++) all_zero &= pixel<uint32_t>(g, x, y) == 0;
    EXPECT_TRUE(all_zero);

    const int flagged = call(modmap_map_new_flags, {3, 2, 8, 1});
    EXPECT_NE(flagged, cleared);
    EXPECT_EQ(call(modmap_map_info, {0, flagged, G_DEPTH}), 8);
    // Without the clear flag only creation is checked, since the pixels may hold anything.
    EXPECT_NE(call(modmap_map_new_flags, {10, 10, 32, 0}), 0);

    // A zero width, a negative height and a depth of 24 are each refused with 0, which is never a
    // valid new code.
    for (auto bad : {std::vector<int>{0, 10, 32}, {10, -1, 32}, {10, 10, 24}})
        EXPECT_EQ(call(modmap_map_new, {bad[0], bad[1], bad[2]}), 0);
}

TEST_F(MapGraphs, ClearCloneExistsAndUnload) {
    const int code = call(modmap_map_new, {4, 3, 16});
    EXPECT_EQ(call(modmap_map_clear, {0, code, 0x1234}), 1);
    // The last pixel of a 4 x 3 graph, so the fill must have reached both the final column and the
    // final row.
    EXPECT_EQ(pixel<uint16_t>(bitmap_get(0, code), 3, 2), 0x1234);
    // Clearing still answers 1 when the graph is missing, whereas cloning one answers 0.
    EXPECT_EQ(call(modmap_map_clear, {0, 5555, 1}), 1);   // missing graph: nothing

    const int copy = call(modmap_map_clone, {0, code});
    ASSERT_GE(copy, 1000);
    EXPECT_NE(copy, code);
    EXPECT_EQ(pixel<uint16_t>(bitmap_get(0, copy), 1, 1), 0x1234);
    EXPECT_EQ(call(modmap_map_clone, {0, 5555}), 0);

    EXPECT_EQ(call(modmap_map_exists, {0, copy}), 1);
    EXPECT_EQ(call(modmap_map_unload, {0, copy}), 1);
    EXPECT_EQ(call(modmap_map_exists, {0, copy}), 0);
    // Unlike libraries, a graph that is already gone gives 0 on a second unload.
    EXPECT_EQ(call(modmap_map_unload, {0, copy}), 0);
    // Unloading the clone must not take the original with it.
    EXPECT_EQ(call(modmap_map_exists, {0, code}), 1);
}

TEST_F(MapGraphs, NamesKeepAtMost63Characters) {
    const int code = call(modmap_map_new, {2, 2, 32});
    const std::string long_name(100, 'n');
    EXPECT_EQ(call(modmap_map_set_name, {0, code, str(long_name.c_str())}), 0);
    // The 100 characters are cut to 63 without an error; the setter returns 0 in every case here,
    // so only reading the name back shows what was stored.
    EXPECT_EQ(take(call(modmap_map_name, {0, code})), long_name.substr(0, 63));
    EXPECT_EQ(call(modmap_map_set_name, {0, code, str("hero")}), 0);
    EXPECT_EQ(take(call(modmap_map_name, {0, code})), "hero");
    EXPECT_EQ(call(modmap_map_name, {0, 4321}), 0);
    EXPECT_EQ(call(modmap_map_set_name, {0, 4321, str("x")}), 0);
}

TEST_F(MapGraphs, BufferIsAVmAddressOnlyForVmPixels) {
    const int code = call(modmap_map_new, {4, 4, 32});
    Graph *g = bitmap_get(0, code);
    const int addr = call(modmap_map_buffer, {0, code});
    ASSERT_NE(addr, 0);
    // Translating the address back must give the very pixels of the graph, not a copy.
    EXPECT_EQ(vm_ptr((uint32_t)addr), (uint8_t *)g->data);
    EXPECT_EQ(call(modmap_map_buffer, {0, 9999}), 0);

    // Ordinary host memory with no VM address: 4 pixels of 4 bytes make the pitch of 16.
    uint32_t outside[16] = {};
    Graph *external = bitmap_new_ex(0, 4, 4, 32, outside, 16);
    Graph *saved = scrbitmap;
    // Code -1 selects the screen bitmap, so swapping the global is how the external graph reaches
    // MAP_BUFFER. The old pointer is restored before the graph is destroyed, leaving no dangling
    // screen.
    scrbitmap = external;
    EXPECT_EQ(call(modmap_map_buffer, {0, -1}), 0);
    scrbitmap = saved;
    bitmap_destroy(external);
}

TEST_F(MapGraphs, LibrariesTakeCopiesUnderTheirCode) {
    const int lib = call(modmap_fpg_new, {});
    ASSERT_GE(lib, 0);
    EXPECT_EQ(call(modmap_fpg_exists, {lib}), 1);
    const int src = call(modmap_map_new, {3, 3, 32});
    // The words are the target library, the code to store under, then the source library and the
    // source code.
    EXPECT_EQ(call(modmap_fpg_add, {lib, 7, 0, src}), 7);
    Graph *stored = bitmap_get(lib, 7);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, bitmap_get(0, src));
    EXPECT_EQ(call(modmap_fpg_add, {lib, 7, 0, src}), 7);   // replaces the old copy
    EXPECT_EQ(call(modmap_fpg_add, {lib, 8, 0, 4444}), 0);   // missing source
    // A bad target code or library gives -1, while the missing source above gives 0.
    EXPECT_EQ(call(modmap_fpg_add, {lib, -3, 0, src}), -1);
    EXPECT_EQ(call(modmap_fpg_add, {lib + 100, 9, 0, src}), -1);   // missing library

    EXPECT_EQ(call(modmap_fpg_unload, {lib}), 1);
    EXPECT_EQ(call(modmap_fpg_exists, {lib}), 0);
    EXPECT_EQ(bitmap_get(lib, 7), nullptr);
    // Unloading a library that no longer exists still answers 1.
    EXPECT_EQ(call(modmap_fpg_unload, {lib}), 1);
}

TEST_F(MapGraphs, SystemCodesChosenByTheProgramAreNotHandedOutAgain) {
    const int lib = call(modmap_fpg_new, {});
    const int src = call(modmap_map_new, {3, 3, 32});
    // If src is 1000, the program claims 1001 for itself before the allocator gets there.
    const int chosen = src + 1;   // the code the next new graph would get
    EXPECT_EQ(call(modmap_fpg_add, {lib, chosen, 0, src}), chosen);
    // Although it was added to lib, a graph with a code in the system range is also found through
    // library 0.
    Graph *stored = bitmap_get(0, chosen);
    ASSERT_NE(stored, nullptr);
    const int next = call(modmap_map_new, {2, 2, 32});
    // The allocator has to step over the claimed code; handing it out would replace the program's
    // graph, which the last check rules out.
    EXPECT_NE(next, chosen);
    EXPECT_EQ(bitmap_get(0, chosen), stored);
}

TEST_F(MapGraphs, InfoReportsSizeDepthAndCentre) {
    const int code = call(modmap_map_new, {30, 20, 16});
    struct Case { int info, expected; };
    // The pitch is 30 pixels of 2 bytes, 60, and with no centre set the middle is reported as 15
    // and 10. An unknown info word such as 77 gives 1.
    for (Case c : {Case{G_WIDTH, 30}, Case{G_HEIGHT, 20}, Case{G_CENTER_X, 15}, Case{G_CENTER_Y, 10},
                   Case{G_PITCH, 60}, Case{G_DEPTH, 16}, Case{77, 1}})
        EXPECT_EQ(call(modmap_map_info, {0, code, c.info}), c.expected) << c.info;
    EXPECT_EQ(call(modmap_map_info, {0, 8888, G_WIDTH}), 0);

    EXPECT_EQ(call(modmap_center_set, {0, code, 3, 4}), 1);
    EXPECT_EQ(call(modmap_map_info, {0, code, G_CENTER_X}), 3);
    EXPECT_EQ(call(modmap_map_info, {0, code, G_CENTER_Y}), 4);
    // Changing one coordinate of the centre has to keep the other: x stays 3 while y becomes 9.
    EXPECT_EQ(call(modmap_map_info_set, {0, code, G_CENTER_Y, 9}), 1);
    EXPECT_EQ(call(modmap_map_info, {0, code, G_CENTER_X}), 3);
    EXPECT_EQ(call(modmap_map_info, {0, code, G_CENTER_Y}), 9);
    // Size cannot be set this way: the call answers 1 but the width remains 30.
    EXPECT_EQ(call(modmap_map_info_set, {0, code, G_WIDTH, 1}), 1);
    EXPECT_EQ(call(modmap_map_info, {0, code, G_WIDTH}), 30);
    EXPECT_EQ(call(modmap_map_info_set, {0, 8888, G_CENTER_X, 1}), 0);
    // CENTER_SET reports a missing graph with -1, MAP_INFO_SET with 0.
    EXPECT_EQ(call(modmap_center_set, {0, 8888, 1, 1}), -1);
}

TEST_F(MapGraphs, ControlPoints) {
    const int code = call(modmap_map_new, {30, 20, 32});
    const int x = var(), y = var();
    EXPECT_EQ(call(modmap_point_get, {0, code, 0, x, y}), 1);   // no point 0: the middle
    EXPECT_EQ(value(x), 15);
    EXPECT_EQ(value(y), 10);

    EXPECT_EQ(call(modmap_point_set, {0, code, 1, 7, 8}), 1);
    EXPECT_EQ(call(modmap_point_get, {0, code, 1, x, y}), 1);
    EXPECT_EQ(value(x), 7);
    EXPECT_EQ(value(y), 8);
    EXPECT_EQ(call(modmap_point_get, {0, code, 5, x, y}), 0);   // beyond the points
    // A failed read leaves the output variables as they were, here with the 7 from point 1.
    EXPECT_EQ(value(x), 7);
    // Setting point 4 after point 1 extends the list, and the points skipped must read as
    // undefined, not as (0, 0).
    EXPECT_EQ(call(modmap_point_set, {0, code, 4, 1, 1}), 1);
    EXPECT_EQ(call(modmap_point_get, {0, code, 3, x, y}), 0);   // undefined in between
    // Point 1 is valid, so these two calls can fail only because of an output address, first 0 and
    // then 12.
    EXPECT_EQ(call(modmap_point_get, {0, code, 1, 0, y}), 0);   // bad address
    EXPECT_EQ(call(modmap_point_get, {0, code, 1, x, 12}), 0);

    EXPECT_EQ(call(modmap_point_set, {0, code, 1000, 0, 0}), -1);
    EXPECT_EQ(call(modmap_point_set, {0, code, -1, 0, 0}), -1);
    EXPECT_EQ(call(modmap_point_set, {0, 8888, 1, 0, 0}), -1);
}

TEST_F(MapGraphs, ColourModulationNeedsATexture) {
    const int code8 = call(modmap_map_new, {4, 4, 8});
    const int code32 = call(modmap_map_new, {4, 4, 32});
    // The modulation belongs to the texture, and none can be made before a renderer is set.
    EXPECT_EQ(call(modmap_map_colormod_set, {0, code32, 10, 20, 30}), 0);   // no renderer yet
    EXPECT_EQ(call(modmap_map_colormod_set, {0, code8, 10, 20, 30}), 0);
    EXPECT_EQ(call(modmap_map_colormod_set, {0, 8888, 10, 20, 30}), 0);

    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    // A software renderer draws into a surface, so the test needs no window or display.
    SDL_Renderer *renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    gr_texture_set_renderer(renderer, 0, 0);
    EXPECT_EQ(call(modmap_map_colormod_set, {0, code32, 10, 20, 30}), 1);
    Uint8 r = 0, g = 0, b = 0;
    // Asks SDL itself, which proves that the colour reached the texture and was not merely
    // accepted.
    SDL_GetTextureColorMod(bitmap_get(0, code32)->texture, &r, &g, &b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    // An 8-bit graph is refused even with the renderer in place.
    EXPECT_EQ(call(modmap_map_colormod_set, {0, code8, 10, 20, 30}), 0);
    // The order matters: the module lets go of the renderer first, SDL then destroys it along with
    // its textures, and the surface it draws into goes last.
    gr_texture_set_renderer(nullptr, 0, 0);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

}  // namespace
