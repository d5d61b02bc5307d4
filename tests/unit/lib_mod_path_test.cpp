// mod_path: searches on small 8-bit maps through the native functions (start
// equals destination, straight and diagonal paths, reversal, walls, the wall
// threshold, the reach limit, bad maps and bad addresses).
#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "gfx_test_support.h"
#include "graphics/grlib.h"
#include "lib_test_vm.h"
#include "modules/mod_path/mod_path.h"
#include "world/path_find.h"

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

// The search exactly as the rules state it: open and closed lists kept in
// ascending f (a node after every node of equal or smaller f) and searched
// linearly, one node record per cell reached.
Path reference_search(const Graph *m, int sx, int sy, int dx, int dy, int options, int wall) {
    struct N {
        int x, y;
        double f, g;
        int parent;
    };
    std::vector<N> nodes = {{sx, sy, 1.0, 0.0, -1}};
    std::vector<int> open = {0}, closed;
    auto estimate = [&](int x, int y) {
        if (x == dx && y == dy) return 0.0;
        if (x < 0 || y < 0 || x >= (int)m->width || y >= (int)m->height) return 1073741824.0;
        int v = ((const uint8_t *)m->data)[(size_t)y * m->pitch + x];
        if (v >= wall) return 1073741824.0;
        return (double)(dy - y) * (dy - y) + v + (double)(dx - x) * (dx - x);
    };
    auto insert = [&](std::vector<int> &list, int n) {
        auto at = list.begin();
        while (at != list.end() && nodes[(size_t)*at].f <= nodes[(size_t)n].f) ++at;
        list.insert(at, n);
    };
    auto find_cell = [&](const std::vector<int> &list, int x, int y) {
        for (size_t i = 0; i < list.size(); i++)
            if (nodes[(size_t)list[i]].x == x && nodes[(size_t)list[i]].y == y) return (int)i;
        return -1;
    };
    while (!open.empty()) {
        int n = open.front();
        open.erase(open.begin());
        const N cur = nodes[(size_t)n];
        if (cur.x == dx && cur.y == dy) {
            Path out;
            for (int i = n; i >= 0; i = nodes[(size_t)i].parent) out.emplace_back(nodes[(size_t)i].x, nodes[(size_t)i].y);
            if (!(options & PF_REVERSE)) std::reverse(out.begin(), out.end());
            return out;
        }
        const N p = cur.parent >= 0 ? nodes[(size_t)cur.parent] : cur;
        const uint32_t px = (uint32_t)p.x, py = (uint32_t)p.y, nx = (uint32_t)cur.x, ny = (uint32_t)cur.y;
        const int steps[8][3] = {{1, 0, px < nx ? 9 : 10},  {0, 1, py < ny ? 9 : 10}, {-1, 0, nx < px ? 9 : 10},
                                 {0, -1, ny < py ? 9 : 10}, {1, 1, 12},               {-1, -1, 12},
                                 {-1, 1, 12},               {1, -1, 12}};
        for (int k = 0; k < ((options & PF_NODIAG) ? 4 : 8); k++) {
            int x = cur.x + steps[k][0], y = cur.y + steps[k][1];
            double h = estimate(x, y), g = cur.g + steps[k][2];
            if (h > 131072.0 || find_cell(closed, x, y) >= 0) continue;
            int o = find_cell(open, x, y);
            if (o >= 0) {
                if (g + h >= nodes[(size_t)open[(size_t)o]].f) continue;
                open.erase(open.begin() + o);
            }
            nodes.push_back({x, y, g + h, g, n});
            insert(open, (int)nodes.size() - 1);
        }
        insert(closed, n);
    }
    return {};
}

// Random maps (costly cells, walls, both thresholds), random ends on and off
// the map and every option: the same answer and the same points as the
// rules' own search, ties included.
TEST_F(LibPath, SameResultAsTheStatedSearchOnRandomMaps) {
    std::mt19937 rng(5);
    for (int round = 0; round < 120; round++) {
        const int w = 8 + (int)(rng() % 30), h = 8 + (int)(rng() % 30);
        const int code = map(w, h);
        Graph *g = bitmap_get(0, code);
        const int walls = (int)(rng() % 40);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                int r = (int)(rng() % 100);
                put(code, x, y, (uint8_t)(r < walls ? 200 : r % 3 ? 0 : rng() % 12));
            }
        const int threshold = round % 3 ? 1 : 10;
        wall(threshold);
        auto coord = [&](int size) { return (int)(rng() % (size + 2)) - 1; };
        const int sx = coord(w), sy = coord(h), dx = coord(w), dy = coord(h), options = (int)(rng() % 4);
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << sx << "," << sy << " -> " << dx << ","
                                        << dy << " options " << options);
        const Path want = reference_search(g, sx, sy, dx, dy, options, threshold);
        ASSERT_EQ(find(code, sx, sy, dx, dy, options), want.empty() ? 0 : 1);
        Path got;
        for (int x, y; path_next(&x, &y);) got.emplace_back(x, y);
        ASSERT_EQ(got, want);
        grlib_unload_map(0, code);
    }
}

}  // namespace
