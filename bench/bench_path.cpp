// PATH_FIND's search beside a plain A* over the same map with the same
// rules: a binary heap (std::priority_queue ordered by f, then arrival) and
// flat per-cell arrays over the whole map, cleared for every search. The
// map is a 1024 x 1024 8-bit graph holding a maze (1-pixel corridors) in
// the square of side 500 round the centre; the search runs from a corner
// of the maze to its centre. Both must give the same points; prints the
// path length, the median time of each over ROUNDS alternating runs, and
// the ratio.
//
//   bench_path [ROUNDS]   (default 21)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <random>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/grbase.h"
#include "world/path_find.h"

namespace {

constexpr int SIDE = 1024, MAZE = 250;   // maze cells per side, 2 pixels apart
constexpr int ORIGIN = SIDE / 2 - MAZE;  // pixel of maze cell (0, 0)

using Path = std::vector<std::pair<int, int>>;

// Walls everywhere, corridors carved by a depth-first walk of the cells.
void carve(Graph *g) {
    uint8_t *px = (uint8_t *)g->data;
    memset(px, 255, (size_t)g->pitch * g->height);
    auto open = [&](int x, int y) { px[(size_t)y * g->pitch + x] = 0; };
    std::vector<uint8_t> seen(MAZE * MAZE, 0);
    std::vector<int> stack = {0};
    std::mt19937 rng(12345);
    seen[0] = 1;
    open(ORIGIN, ORIGIN);
    while (!stack.empty()) {
        int c = stack.back(), cx = c % MAZE, cy = c / MAZE;
        int options[4], n = 0;
        const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (int k = 0; k < 4; k++) {
            int nx = cx + d[k][0], ny = cy + d[k][1];
            if (nx >= 0 && ny >= 0 && nx < MAZE && ny < MAZE && !seen[ny * MAZE + nx]) options[n++] = k;
        }
        if (!n) {
            stack.pop_back();
            continue;
        }
        int k = options[rng() % n], nx = cx + d[k][0], ny = cy + d[k][1];
        seen[ny * MAZE + nx] = 1;
        open(ORIGIN + 2 * cx + d[k][0], ORIGIN + 2 * cy + d[k][1]);
        open(ORIGIN + 2 * nx, ORIGIN + 2 * ny);
        stack.push_back(ny * MAZE + nx);
    }
}

// The plain search: the same estimate, costs, neighbour order and tie rule.
struct Plain {
    const Graph *map;
    std::vector<double> f;
    std::vector<double> g;
    std::vector<int32_t> parent;
    std::vector<uint8_t> state;   // 0 new, 1 open, 2 closed
    struct Entry {
        double f;
        uint32_t order;
        int32_t cell;
        bool operator<(const Entry &o) const { return f > o.f || (f == o.f && order > o.order); }
    };

    explicit Plain(const Graph *m)
        : map(m), f(m->width * m->height), g(f.size()), parent(f.size()), state(f.size()) {}

    double estimate(int x, int y, int dx, int dy) const {
        if (x == dx && y == dy) return 0.0;
        if (x < 0 || y < 0 || x >= (int)map->width || y >= (int)map->height) return 1073741824.0;
        int v = ((const uint8_t *)map->data)[(size_t)y * map->pitch + x];
        if (v >= 1) return 1073741824.0;
        return (double)(dy - y) * (dy - y) + v + (double)(dx - x) * (dx - x);
    }

    Path find(int sx, int sy, int dx, int dy) {
        const int w = (int)map->width;
        std::fill(state.begin(), state.end(), 0);
        std::priority_queue<Entry> open;
        uint32_t order = 0;
        int start = sy * w + sx;
        g[start] = 0, f[start] = 1.0, parent[start] = -1, state[start] = 1;
        open.push({1.0, order++, start});
        while (!open.empty()) {
            Entry e = open.top();
            open.pop();
            int c = e.cell;
            if (state[c] == 2 || e.f != f[c]) continue;
            int x = c % w, y = c / w;
            if (x == dx && y == dy) {
                Path out;
                for (int i = c; i >= 0; i = parent[i]) out.emplace_back(i % w, i / w);
                std::reverse(out.begin(), out.end());
                return out;
            }
            int p = parent[c] >= 0 ? parent[c] : c, px = p % w, py = p / w;
            const int steps[8][3] = {{1, 0, px < x ? 9 : 10}, {0, 1, py < y ? 9 : 10}, {-1, 0, x < px ? 9 : 10},
                                     {0, -1, y < py ? 9 : 10}, {1, 1, 12}, {-1, -1, 12}, {-1, 1, 12}, {1, -1, 12}};
            for (const auto &s : steps) {
                int nx = x + s[0], ny = y + s[1];
                double h = estimate(nx, ny, dx, dy);
                if (h > 131072.0) continue;
                int n = ny * w + nx;
                double ng = g[c] + s[2];
                if (state[n] == 2 || (state[n] == 1 && ng + h >= f[n])) continue;
                g[n] = ng, f[n] = ng + h, parent[n] = c, state[n] = 1;
                open.push({f[n], order++, n});
            }
            state[c] = 2;
        }
        return {};
    }
};

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    gr_core_init();
    Graph *map = bitmap_new(0, SIDE, SIDE, 8);
    if (!map) return 1;
    carve(map);
    const int sx = ORIGIN, sy = ORIGIN, dx = ORIGIN + 2 * (MAZE / 2), dy = ORIGIN + 2 * (MAZE / 2);
    Plain plain(map);
    std::vector<double> engine_ms, plain_ms;
    Path engine_path, plain_path;
    for (int r = 0; r < rounds; r++) {
        auto t0 = std::chrono::steady_clock::now();
        int found = path_find(map, sx, sy, dx, dy, 0);
        engine_ms.push_back(ms_since(t0));
        engine_path.clear();
        for (int x, y; found && path_next(&x, &y);) engine_path.emplace_back(x, y);
        t0 = std::chrono::steady_clock::now();
        plain_path = plain.find(sx, sy, dx, dy);
        plain_ms.push_back(ms_since(t0));
    }
    if (engine_path != plain_path || engine_path.empty()) {
        fprintf(stderr, "paths differ: engine %zu points, plain %zu\n", engine_path.size(), plain_path.size());
        return 1;
    }
    double e = median(engine_ms), p = median(plain_ms);
    printf("PATH_FIND %dx%d maze, %zu-point path: engine %.2f ms, plain A* %.2f ms, ratio %.2f (median of %d)\n", SIDE,
           SIDE, engine_path.size(), e, p, e / p, rounds);
    bitmap_destroy(map);
    path_reset();
    gr_core_finalize();
    return 0;
}
