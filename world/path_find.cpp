// Best-first search in the A* manner with this module's own cost rules.
//
// The open set is a binary heap ordered by (f, arrival number): its
// minimum is the node a list kept in ascending f, each node placed after
// every node of equal or smaller f, would hold at its head, so ties are
// broken by arrival order. A node replaced by a cheaper one for its cell
// stays in the heap and is skipped when it surfaces.
//
// A cell whose estimate exceeds the reach limit is never entered, and every
// cell more than REACH cells from the destination on either axis exceeds
// it; so the per-cell state (open node, or closed) lives in a fixed window
// of (2 REACH + 1)^2 cells round the destination whatever the map's size,
// stamped with the search number so no search has to clear it. The start
// outside that window can never be reached again and needs no state.
// Nodes live in one array reused by every search; no node is allocated on
// its own. The path is delivered by count, so a point (-1, -1) of a path
// started off the map is delivered like any other.
#include "world/path_find.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/pixel_format.h"

namespace {

constexpr double ESTIMATE_BLOCKED = 1073741824.0;   // walls and cells off the map
constexpr double ESTIMATE_LIMIT = 131072.0;         // cells estimated above are never entered
constexpr int COST_STRAIGHT = 10, COST_AHEAD = 9, COST_DIAGONAL = 12;
// 363 * 363 > ESTIMATE_LIMIT >= 362 * 362: the reach on each axis.
constexpr int64_t REACH = 362;
constexpr int64_t WINDOW = 2 * REACH + 1;
constexpr int32_t CLOSED = -1;

struct Node {
    int32_t x, y;
    double f, g;
    int32_t parent;   // node index, -1 for the start
};

struct HeapEntry {
    double f;
    uint32_t order;   // arrival number
    int32_t node;
};

// A cell's state in the current search: stamp == the search number, then
// open_node (the cell's open node, or CLOSED).
struct Cell {
    uint32_t stamp;
    int32_t open_node;
};

struct Search {
    Graph *map = nullptr;
    int32_t dx = 0, dy = 0;
    std::vector<Node> nodes;
    std::vector<HeapEntry> heap;
    uint32_t arrivals = 0;
    Cell *cells = nullptr;   // WINDOW x WINDOW round the destination
    uint32_t stamp = 0;
    std::vector<int32_t> path;   // (x, y) pairs ending with (-1, -1)
    size_t points = 0;           // pairs before the terminator
    size_t cursor = 0;           // next pair to deliver
};

Search search;
int wall_threshold = 1;

bool before(const HeapEntry &a, const HeapEntry &b) { return a.f < b.f || (a.f == b.f && a.order < b.order); }

void heap_push(int32_t node) {
    std::vector<HeapEntry> &h = search.heap;
    HeapEntry e = {search.nodes[(size_t)node].f, search.arrivals++, node};
    size_t i = h.size();
    h.push_back(e);
    while (i > 0) {
        size_t up = (i - 1) / 2;
        if (!before(e, h[up])) break;
        h[i] = h[up];
        i = up;
    }
    h[i] = e;
}

int32_t heap_pop() {
    std::vector<HeapEntry> &h = search.heap;
    int32_t top = h[0].node;
    HeapEntry last = h.back();
    h.pop_back();
    size_t n = h.size(), i = 0;
    if (n == 0) return top;
    for (;;) {
        size_t c = 2 * i + 1;
        if (c >= n) break;
        if (c + 1 < n && before(h[c + 1], h[c])) c++;
        if (!before(h[c], last)) break;
        h[i] = h[c];
        i = c;
    }
    h[i] = last;
    return top;
}

// The window cell of (x, y), or none outside the window.
Cell *cell_at(int64_t x, int64_t y) {
    int64_t wx = x - (search.dx - REACH), wy = y - (search.dy - REACH);
    if (wx < 0 || wy < 0 || wx >= WINDOW || wy >= WINDOW) return nullptr;
    Cell *c = &search.cells[wy * WINDOW + wx];
    if (c->stamp != search.stamp) *c = {search.stamp, -2};
    return c;
}

double estimate(int64_t x, int64_t y) {
    const Search &s = search;
    if (x == s.dx && y == s.dy) return 0.0;
    const Graph *m = s.map;
    if (x < 0 || y < 0 || x >= (int64_t)m->width || y >= (int64_t)m->height) return ESTIMATE_BLOCKED;
    const int v = ((const uint8_t *)m->data)[(size_t)y * m->pitch + (size_t)x];
    if (v >= wall_threshold) return ESTIMATE_BLOCKED;
    const double ddx = (double)(s.dx - x), ddy = (double)(s.dy - y);
    return ddy * ddy + v + ddx * ddx;
}

void clear_state() {
    Search &s = search;
    s.nodes.clear();
    s.heap.clear();
    s.arrivals = 0;
    s.path.clear();
    s.path.shrink_to_fit();
    s.points = s.cursor = 0;
}

// Creates and opens the node for a neighbour cell unless the rules drop it.
void try_neighbour(int32_t from, int64_t x, int64_t y, int cost) {
    const double h = estimate(x, y);
    if (h > ESTIMATE_LIMIT) return;
    Cell *c = cell_at(x, y);   // inside the window: h is within the limit
    const double g = search.nodes[(size_t)from].g + cost, f = g + h;
    if (c->open_node == CLOSED) return;
    if (c->open_node >= 0 && f >= search.nodes[(size_t)c->open_node].f) return;
    c->open_node = (int32_t)search.nodes.size();
    search.nodes.push_back({(int32_t)x, (int32_t)y, f, g, from});
    heap_push(c->open_node);
}

// Tries the neighbours of n in their fixed order; a step that continues the
// direction of the step into n costs less.
void expand(int32_t index, int options) {
    const Node n = search.nodes[(size_t)index];
    const Node &p = n.parent >= 0 ? search.nodes[(size_t)n.parent] : n;
    const uint32_t px = (uint32_t)p.x, py = (uint32_t)p.y, nx = (uint32_t)n.x, ny = (uint32_t)n.y;
    const int64_t x = n.x, y = n.y;
    try_neighbour(index, x + 1, y, px < nx ? COST_AHEAD : COST_STRAIGHT);
    try_neighbour(index, x, y + 1, py < ny ? COST_AHEAD : COST_STRAIGHT);
    try_neighbour(index, x - 1, y, nx < px ? COST_AHEAD : COST_STRAIGHT);
    try_neighbour(index, x, y - 1, ny < py ? COST_AHEAD : COST_STRAIGHT);
    if (options & PF_NODIAG) return;
    static const int DIAGONALS[4][2] = {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
    for (const auto &d : DIAGONALS) try_neighbour(index, x + d[0], y + d[1], COST_DIAGONAL);
}

// Fills the path buffer from the start to `last` (reversed with PF_REVERSE).
bool build_path(int32_t last, int options) {
    const std::vector<Node> &nodes = search.nodes;
    size_t count = 0;
    for (int32_t i = last; i >= 0; i = nodes[(size_t)i].parent) count++;
    std::vector<int32_t> &path = search.path;
    try {
        path.assign((count + 1) * 2, -1);
    } catch (const std::bad_alloc &) {
        return false;
    }
    const bool reverse = options & PF_REVERSE;
    size_t k = reverse ? 0 : count - 1;
    for (int32_t i = last; i >= 0; i = nodes[(size_t)i].parent) {
        path[k * 2] = nodes[(size_t)i].x;
        path[k * 2 + 1] = nodes[(size_t)i].y;
        k = reverse ? k + 1 : k - 1;
    }
    search.points = count;
    search.cursor = 0;
    return true;
}

bool run(int sx, int sy, int dx, int dy, int options) {
    Search &s = search;
    if (!s.cells) {
        s.cells = (Cell *)calloc((size_t)(WINDOW * WINDOW), sizeof(Cell));
        if (!s.cells) return false;
    }
    if (++s.stamp == 0) {   // stamps wrapped: forget every cell
        for (int64_t i = 0; i < WINDOW * WINDOW; i++) s.cells[i] = {0, -2};
        s.stamp = 1;
    }
    s.dx = dx, s.dy = dy;
    s.nodes.push_back({sx, sy, 1.0, 0.0, -1});   // the start's estimate counts as 1
    if (Cell *c = cell_at(sx, sy)) c->open_node = 0;
    heap_push(0);
    while (!s.heap.empty()) {
        const int32_t n = s.heap.front().node;
        const Node &node = s.nodes[(size_t)n];
        Cell *c = cell_at(node.x, node.y);
        if (c && c->open_node != n) {   // replaced by a cheaper node
            heap_pop();
            continue;
        }
        heap_pop();
        if (node.x == dx && node.y == dy) return build_path(n, options);
        expand(n, options);
        if (c) c->open_node = CLOSED;
    }
    return false;
}

}  // namespace

int path_find(Graph *map, int sx, int sy, int dx, int dy, int options) {
    if (!map || !map->format || map->format->depth != 8 || !map->data) return 0;
    clear_state();
    search.map = map;
    try {
        return run(sx, sy, dx, dy, options) ? 1 : 0;
    } catch (const std::bad_alloc &) {
        clear_state();
        return 0;
    }
}

int path_next(int *x, int *y) {
    Search &s = search;
    if (s.cursor >= s.points) return 0;
    *x = s.path[s.cursor * 2];
    *y = s.path[s.cursor * 2 + 1];
    s.cursor++;
    return 1;
}

int path_wall(int threshold) {
    if (threshold > 0) wall_threshold = threshold;
    return wall_threshold;
}

void path_reset(void) {
    clear_state();
    search.nodes.shrink_to_fit();
    search.heap.shrink_to_fit();
    free(search.cells);
    search.cells = nullptr;
    search.map = nullptr;
    wall_threshold = 1;
}
