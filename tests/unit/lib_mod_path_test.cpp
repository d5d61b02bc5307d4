// mod_path: searches on small 8-bit maps through the native functions (start
// equals destination, straight and diagonal paths, reversal, walls, the wall
// threshold, the reach limit, bad maps and bad addresses).
#include <cstring>
#include <utility>
#include <vector>

#include "gfx_test_support.h"
#include "lib_test_vm.h"
#include "modules/mod_path/mod_path.h"
#include "modules/mod_path/path_find.h"

namespace {

using Path = std::vector<std::pair<int, int>>;

class LibPath : public GfxTest {
protected:
    int xy = 0;   // two program ints receiving the points

    void SetUp() override {
        GfxTest::SetUp();
        path_reset();
        xy = libtest::vm_block(8);
    }
    void TearDown() override {
        path_reset();
        vm_free(vm_ptr((uint32_t)xy));
        GfxTest::TearDown();
    }

    // A zero-filled system graph; its code.
    static int map(int w, int h, int depth = 8) {
        Graph *g = bitmap_new_syslib(w, h, depth);
        EXPECT_NE(g, nullptr);
        memset(g->data, 0, (size_t)g->pitch * g->height);
        return g->code;
    }
    static void put(int code, int x, int y, uint8_t v) { pixel<uint8_t>(bitmap_get(0, code), x, y) = v; }

    static int find(int code, int sx, int sy, int dx, int dy, int options = 0) {
        int p[] = {0, code, sx, sy, dx, dy, options};
        return modpath_find(nullptr, p);
    }
    int getxy() {
        int p[] = {xy, xy + 4};
        return modpath_getxy(nullptr, p);
    }
    // Every point PATH_GETXY delivers until its first 0.
    Path read() {
        Path out;
        while (out.size() < 1000 && getxy()) out.emplace_back(libtest::at<int>(xy)[0], libtest::at<int>(xy)[1]);
        return out;
    }
    static int wall(int t) {
        int p[] = {t};
        return modpath_wall(nullptr, p);
    }
};

TEST_F(LibPath, PathsOnOpenGround) {
    const int m = map(10, 10);
    struct Case {
        int sx, sy, dx, dy, options;
        Path expected;
    };
    const Case cases[] = {
        {4, 4, 4, 4, 0, {{4, 4}}},
        {0, 0, 3, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {0, 0, 3, 0, PF_REVERSE, {{3, 0}, {2, 0}, {1, 0}, {0, 0}}},
        {0, 0, 5, 5, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {0, 0, 5, 5, PF_NODIAG,
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(find(m, c.sx, c.sy, c.dx, c.dy, c.options), 1);
        EXPECT_EQ(read(), c.expected) << c.sx << "," << c.sy << " -> " << c.dx << "," << c.dy;
        EXPECT_EQ(getxy(), 0);   // nothing left until the next search
    }
}

TEST_F(LibPath, WallsAreWalkedAroundAndWallEndsAreReached) {
    const int m = map(10, 10);
    for (int y = 0; y < 9; y++) put(m, 3, y, 1);   // a wall with a gap at the bottom
    ASSERT_EQ(find(m, 0, 0, 6, 0), 1);
    const Path p = read();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front(), std::make_pair(0, 0));
    EXPECT_EQ(p.back(), std::make_pair(6, 0));
    for (size_t i = 0; i < p.size(); i++) {
        if (p[i].first == 3) {
            EXPECT_EQ(p[i].second, 9);
        }
        if (i) {
            EXPECT_LE(std::abs(p[i].first - p[i - 1].first), 1);
            EXPECT_LE(std::abs(p[i].second - p[i - 1].second), 1);
        }
    }
    // A destination on a wall is reached through a passable neighbour; a
    // start on a wall is searched from normally.
    EXPECT_EQ(find(m, 0, 0, 3, 4), 1);
    EXPECT_EQ(read().back(), std::make_pair(3, 4));
    EXPECT_EQ(find(m, 3, 4, 0, 4), 1);
    EXPECT_EQ(read().front(), std::make_pair(3, 4));
    // Walled in completely: no path and nothing to read.
    for (int y = 0; y < 10; y++) put(m, 3, y, 1);
    EXPECT_EQ(find(m, 0, 0, 6, 0), 0);
    EXPECT_EQ(getxy(), 0);
}

TEST_F(LibPath, WallThreshold) {
    EXPECT_EQ(wall(0), 1);
    EXPECT_EQ(wall(10), 10);
    EXPECT_EQ(wall(0), 10);
    EXPECT_EQ(wall(-5), 10);
    const int m = map(10, 3);
    for (int x = 0; x < 10; x++) put(m, x, 1, 9);   // costly but passable row
    EXPECT_EQ(find(m, 0, 1, 9, 1, PF_NODIAG), 1);
    const Path p = read();
    EXPECT_EQ(p.back(), std::make_pair(9, 1));
    wall(9);   // the row is a wall now and spans the whole map
    EXPECT_EQ(find(m, 0, 0, 0, 2), 0);
    wall(10);
    EXPECT_EQ(find(m, 0, 0, 0, 2), 1);
}

TEST_F(LibPath, ReachLimitAndBadInput) {
    const int far = map(400, 2);
    EXPECT_EQ(find(far, 0, 0, 300, 0), 1);
    EXPECT_EQ(read().size(), 301u);
    EXPECT_EQ(find(far, 0, 0, 399, 0), 0);   // beyond ~362 cells no neighbour is accepted

    const int m = map(10, 10);
    ASSERT_EQ(find(m, 0, 0, 2, 0), 1);
    // A 16-bit map or a missing graph answer 0 and keep the result readable.
    EXPECT_EQ(find(map(10, 10, 16), 0, 0, 2, 0), 0);
    EXPECT_EQ(find(999999, 0, 0, 2, 0), 0);
    // A bad address consumes no point.
    int bad[] = {0, xy};
    EXPECT_EQ(modpath_getxy(nullptr, bad), 0);
    EXPECT_EQ(read(), (Path{{0, 0}, {1, 0}, {2, 0}}));
    // Paths may start off the map; (-1, -1) is delivered like any point.
    EXPECT_EQ(find(m, -1, -1, 1, 1), 1);
    EXPECT_EQ(read(), (Path{{-1, -1}, {0, 0}, {1, 1}}));
}

}  // namespace
