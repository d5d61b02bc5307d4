// mod_map's file functions: the wrappers, IMAGE_LOAD's detection and the
// background forms.
#include <SDL.h>

#include <cstring>

#include "asset_test_support.h"
#include "assets/map.h"
#include "assets/png.h"
#include "core/bgload.h"
#include "map_test_support.h"
#include "modules/mod_map/mod_map.h"

namespace {

// Saves small graphs to a private temporary directory and loads them back through the script
// functions, comparing pixels, depths and return codes. Graphs are made in the system library, so
// each is named by library 0 and its code, and file names travel as string parameters. The
// background loads report through a program variable that is polled until it stops being -2. The
// directory is made before each test and removed after it, so files cannot leak from one test to
// another.
class MapFiles : public MapFixture {
protected:
    std::string dir_;
    void SetUp() override {
        MapFixture::SetUp();
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/orv_map_files_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        EXPECT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
        MapFixture::TearDown();
    }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    int spath(const std::string &name) const { return str(path(name).c_str()); }

    // A system graph of 4 x 2 pixels of a depth, filled with `value`.
    static int graph(int depth, uint32_t value) {
        Graph *g = bitmap_new_syslib(4, 2, depth);
        for (uint32_t y = 0; y < 2; y++)
            for (uint32_t x = 0; x < 4; x++) {
                // Rows are stepped by pitch, in bytes, because a row may be longer than its
                // pixels.
                uint8_t *row = (uint8_t *)g->data + y * g->pitch;
                // Only depths 8 and 32 may be passed: anything other than 8 is written as 32-bit
                // words, which would overrun the rows of a 16-bit graph.
                if (depth == 8) row[x] = (uint8_t)value;
                else ((uint32_t *)row)[x] = value;
            }
        return g->code;
    }
    // Waits (bounded) for a background result other than -2.
    static int wait_result(int addr) {
        // At most 500 polls with 2 ms pauses, so about a second. Running out returns -2, which
        // lies outside every range the caller accepts and so fails the test instead of hanging it.
        for (int i = 0; i < 500; i++) {
            const int v = bgload_result_read((const int *)vm_ptr((uint32_t)addr));
            if (v != -2) return v;
            SDL_Delay(2);
        }
        return -2;
    }
};

TEST_F(MapFiles, SaveAndLoadThroughTheScriptFunctions) {
    const int code = graph(32, 0xff102030);
    EXPECT_EQ(call(modmap_map_save, {0, code, spath("a.map")}), 1);
    const int map = call(modmap_map_load, {spath("a.map")});
    ASSERT_GE(map, 1000);
    EXPECT_EQ(*(uint32_t *)bitmap_get(0, map)->data, 0xff102030u);

    EXPECT_EQ(call(modmap_png_save, {0, code, spath("a.png")}), 1);
    const int png = call(modmap_png_load, {spath("a.png")});
    ASSERT_GE(png, 1000);
    EXPECT_EQ(*(uint32_t *)bitmap_get(0, png)->data, 0xff102030u);

    const int lib = grlib_new();
    Graph *g = bitmap_clone(bitmap_get(0, code));
    // The clone gets its code before it joins the library, so that the reloaded library can be
    // asked for graph 9.
    g->code = 9;
    grlib_add_map(lib, g);
    EXPECT_EQ(call(modmap_fpg_save, {lib, spath("a.fpg")}), 1);
    const int loaded = call(modmap_fpg_load, {spath("a.fpg")});
    ASSERT_GE(loaded, 0);
    EXPECT_NE(bitmap_get(loaded, 9), nullptr);

    // Failures differ by function: saving a missing graph and loading a missing single image give
    // 0, but a missing library gives -1, since 0 is the system library.
    EXPECT_EQ(call(modmap_map_save, {0, 424242, spath("none.map")}), 0);
    EXPECT_EQ(call(modmap_fpg_load, {spath("none.fpg")}), -1);
    EXPECT_EQ(call(modmap_jpg_load, {spath("none.jpg")}), 0);
    EXPECT_EQ(call(modmap_webp_load, {spath("none.webp")}), 0);
    EXPECT_EQ(call(modmap_pcx_load, {spath("none.pcx")}), 0);
}

TEST_F(MapFiles, ImageLoadDetectsByContentNotName) {
    const int code = graph(8, 3);
    Graph *g = bitmap_get(0, code);
    // The .dat names give no hint of the format, so a correct load must come from the bytes of the
    // file.
    ASSERT_EQ(gr_save_png(g, path("png.dat").c_str()), 1);
    Graph *g16 = bitmap_new(0, 2, 2, 16);
    memset(g16->data, 0x11, g16->pitch * 2);
    ASSERT_EQ(gr_save_map(g16, path("m16.dat").c_str()), 1);   // gzip: detected after unpacking
    bitmap_destroy(g16);
    const int png = call(modmap_image_load, {spath("png.dat")});
    ASSERT_GE(png, 1000);
    // Depth is what tells the two loads apart: the PNG came from an 8-bit graph, the map from a
    // 16-bit one.
    EXPECT_EQ(bitmap_get(0, png)->format->depth, 8);
    const int map = call(modmap_image_load, {spath("m16.dat")});
    ASSERT_GE(map, 1000);
    EXPECT_EQ(bitmap_get(0, map)->format->depth, 16);

    // A file with a matching extension but almost nothing except zeros: IMAGE_LOAD must answer -1
    // even though the name says pcx.
    Bytes pcx(200, 0);
    pcx[0] = 10;
    pcx[3] = 8;
    FILE *f = fopen(path("a.pcx").c_str(), "wb");
    fwrite(pcx.data(), 1, pcx.size(), f);
    fclose(f);
    EXPECT_EQ(call(modmap_image_load, {spath("a.pcx")}), -1);
    // Created just before the failing call, so the message checked below is the one for the
    // missing file, with the path that was tried.
    AssetLog log;
    EXPECT_EQ(call(modmap_image_load, {spath("missing")}), -1);
    EXPECT_TRUE(log.contains("Could not load image '" + path("missing") + "': not found (tried " + path("missing") + ")"));
}

TEST_F(MapFiles, BackgroundLoadsStoreMinusTwoThenTheResult) {
    const int code = graph(32, 0xff000001);
    ASSERT_EQ(gr_save_map(bitmap_get(0, code), path("b.map").c_str()), 1);
    // Each loader keeps its own failure value in the background form: a map that exists ends as a
    // code from 1000 up, a missing library as -1 and a missing PNG as 0.
    struct Case {
        int (*f)(Instance *, int *);
        const char *file;
        int low, high;   // the range the final result must lie in
    } cases[] = {{modmap_map_load_bg, "b.map", 1000, 1 << 30}, {modmap_fpg_load_bg, "none.fpg", -1, -1},
                 {modmap_png_load_bg, "none.png", 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // A new variable for each case, so that a result left by the previous load cannot be
        // mistaken for this one.
        const int v = var();
        // The 0 returned here says nothing about the load; the outcome arrives later in the
        // variable.
        EXPECT_EQ(call(c.f, {spath(c.file), v}), 0);
        const int result = wait_result(v);
        EXPECT_GE(result, c.low);
        EXPECT_LE(result, c.high);
    }
}

}  // namespace
