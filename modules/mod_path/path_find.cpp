// Best-first search in the A* manner with this module's own cost rules.
//
// The open list is singly linked and kept in ascending order of f, a node
// going after every node of equal or smaller f, so that ties are broken by
// arrival order. A cell index (cell -> its open node, or the closed node once
// expanded) answers membership without walking the lists; the closed set is
// only ever asked for membership, so it lives in that index alone. Every node
// is chained into the pool and freed in bulk at the next search. The path is
// delivered by count, so a point (-1, -1) of a path started off the map is
// delivered like any other.
#include "modules/mod_path/path_find.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/pixel_format.h"

namespace {

constexpr double ESTIMATE_BLOCKED = 1073741824.0;   // walls and cells off the map
constexpr double ESTIMATE_LIMIT = 131072.0;         // cells estimated above are never entered
constexpr int COST_STRAIGHT = 10, COST_AHEAD = 9, COST_DIAGONAL = 12;

struct Node {
    int32_t x, y;
    double f, g, h;
    Node *parent;
    Node *next;   // open list link
    Node *pool;   // every node of the search
};

enum Where : uint8_t { IN_OPEN, IN_CLOSED };
struct Entry {
    Node *node;
    Where where;
};

struct Search {
    Graph *map = nullptr;
    int sx = 0, sy = 0, dx = 0, dy = 0;
    Node *pool = nullptr;
    Node *open = nullptr;
    std::unordered_map<uint64_t, Entry> cells;
    std::vector<int32_t> path;   // (x, y) pairs ending with (-1, -1)
    size_t points = 0;           // pairs before the terminator
    size_t cursor = 0;           // next pair to deliver
};

Search search;
int wall_threshold = 1;

uint64_t cell_key(int x, int y) { return ((uint64_t)(uint32_t)x << 32) | (uint32_t)y; }

double estimate(int x, int y) {
    const Search &s = search;
    if (x == s.dx && y == s.dy) return 0.0;
    const Graph *m = s.map;
    if (x < 0 || y < 0 || (uint32_t)x >= m->width || (uint32_t)y >= m->height) return ESTIMATE_BLOCKED;
    const int v = ((const uint8_t *)m->data)[(size_t)y * m->pitch + (size_t)x];
    if (v >= wall_threshold) return ESTIMATE_BLOCKED;
    const double ddx = s.dx > x ? (double)s.dx - x : (double)x - s.dx;
    const double ddy = s.dy > y ? (double)s.dy - y : (double)y - s.dy;
    return ddy * ddy + v + ddx * ddx;
}

Node *node_new(int x, int y, Node *parent, int cost) {
    Node *n = new (std::nothrow) Node;
    if (!n) return nullptr;
    n->x = x;
    n->y = y;
    n->g = parent ? parent->g + cost : cost;
    n->h = estimate(x, y);
    n->f = n->g + n->h;
    n->parent = parent;
    n->next = nullptr;
    n->pool = nullptr;
    return n;
}

void pool_add(Node *n) {
    n->pool = search.pool;
    search.pool = n;
}

// Places n after every node of `list` whose f is equal or smaller.
void list_insert(Node **list, Node *n) {
    Node **at = list;
    while (*at && (*at)->f <= n->f) at = &(*at)->next;
    n->next = *at;
    *at = n;
}

void list_remove(Node **list, Node *n) {
    for (Node **at = list; *at; at = &(*at)->next)
        if (*at == n) {
            *at = n->next;
            n->next = nullptr;
            return;
        }
}

void open_insert(Node *n) {
    pool_add(n);
    list_insert(&search.open, n);
    search.cells[cell_key(n->x, n->y)] = {n, IN_OPEN};
}

void clear_state() {
    Search &s = search;
    for (Node *n = s.pool; n;) {
        Node *next = n->pool;
        delete n;
        n = next;
    }
    s.pool = s.open = nullptr;
    s.cells.clear();
    s.path.clear();
    s.path.shrink_to_fit();
    s.points = s.cursor = 0;
}

void try_neighbour(Node *from, int x, int y, int cost) {
    Node *n = node_new(x, y, from, cost);
    if (!n) return;
    if (n->h > ESTIMATE_LIMIT) {
        delete n;
        return;
    }
    auto it = search.cells.find(cell_key(x, y));
    if (it != search.cells.end()) {
        Entry &e = it->second;
        if (e.where == IN_CLOSED || n->f >= e.node->f) {
            delete n;
            return;
        }
        list_remove(&search.open, e.node);   // the old node stays in the pool
    }
    open_insert(n);
}

// Tries the neighbours of n in their fixed order; a step that continues the
// direction of the step into n costs less.
void expand(Node *n, int options) {
    const Node *p = n->parent ? n->parent : n;
    const uint32_t px = (uint32_t)p->x, py = (uint32_t)p->y, nx = (uint32_t)n->x, ny = (uint32_t)n->y;
    try_neighbour(n, n->x + 1, n->y, px < nx ? COST_AHEAD : COST_STRAIGHT);
    try_neighbour(n, n->x, n->y + 1, py < ny ? COST_AHEAD : COST_STRAIGHT);
    try_neighbour(n, n->x - 1, n->y, nx < px ? COST_AHEAD : COST_STRAIGHT);
    try_neighbour(n, n->x, n->y - 1, ny < py ? COST_AHEAD : COST_STRAIGHT);
    if (options & PF_NODIAG) return;
    static const int DIAGONALS[4][2] = {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
    for (const auto &d : DIAGONALS) try_neighbour(n, n->x + d[0], n->y + d[1], COST_DIAGONAL);
}

// Fills the path buffer from the start to `last` (reversed with PF_REVERSE).
bool build_path(const Node *last, int options) {
    size_t count = 0;
    for (const Node *n = last; n; n = n->parent) count++;
    std::vector<int32_t> &path = search.path;
    try {
        path.assign((count + 1) * 2, -1);
    } catch (const std::bad_alloc &) {
        return false;
    }
    const bool reverse = options & PF_REVERSE;
    size_t i = reverse ? 0 : count - 1;
    for (const Node *n = last; n; n = n->parent) {
        path[i * 2] = n->x;
        path[i * 2 + 1] = n->y;
        i = reverse ? i + 1 : i - 1;
    }
    search.points = count;
    search.cursor = 0;
    return true;
}

}  // namespace

int path_find(Graph *map, int sx, int sy, int dx, int dy, int options) {
    if (!map || !map->format || map->format->depth != 8 || !map->data) return 0;
    clear_state();
    Search &s = search;
    s.map = map;
    s.sx = sx;
    s.sy = sy;
    s.dx = dx;
    s.dy = dy;

    Node *start = node_new(sx, sy, nullptr, 0);
    if (!start) return 0;
    start->h = start->f = 1.0;
    open_insert(start);

    while (s.open) {
        Node *n = s.open;
        s.open = n->next;
        n->next = nullptr;
        if (n->x == dx && n->y == dy) return build_path(n, options) ? 1 : 0;
        expand(n, options);
        s.cells[cell_key(n->x, n->y)] = {n, IN_CLOSED};
    }
    return 0;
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
    search.map = nullptr;
    wall_threshold = 1;
}
