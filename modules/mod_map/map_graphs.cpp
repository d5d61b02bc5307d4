// mod_map: making, copying, naming and unloading graphs, and libraries.
#include <cstring>

#include "core/string_pool.h"
#include "core/vm_mem.h"
#include "modules/native_args.h"
#include "graphics/bitmap.h"
#include "graphics/clear.h"
#include "graphics/grlib.h"
#include "modules/mod_map/mod_map.h"

namespace {

constexpr int B_CLEAR = 1;

// A new system-library graph's code, cleared when asked; 0 on failure.
int new_graph(int width, int height, int depth, bool clear) {
    Graph *g = bitmap_new_syslib(width, height, depth);
    if (!g) return 0;
    if (clear) gr_clear(g);
    return g->code;
}

// Stores a copy of `source` under `code` of library `lib` (a fresh system
// code when `code` is negative): the code, or -1 when no copy was stored.
int store_copy(const Graph *source, int lib, int code) {
    Graph *copy = bitmap_clone(source);
    if (!copy) return -1;
    copy->code = code < 0 ? bitmap_next_code() : code;
    if (copy->code < 0) {
        copy->code = 0;
        bitmap_destroy(copy);
        return -1;
    }
    const int stored = grlib_add_map(lib, copy);
    if (stored < 0) {
        bitmap_destroy(copy);
        return -1;
    }
    // A system code chosen by the program is reserved, so that no graph made
    // later takes it (and replaces this one).
    if (stored >= 1000) bitmap_claim_code(stored);
    return stored;
}

}  // namespace

int modmap_map_new(Instance *, int *params) { return new_graph(params[0], params[1], params[2], true); }

int modmap_map_new_flags(Instance *, int *params) {
    return new_graph(params[0], params[1], params[2], (params[3] & B_CLEAR) != 0);
}

int modmap_map_clear(Instance *, int *params) {
    if (Graph *g = bitmap_get(params[0], params[1])) gr_clear_as(g, (uint32_t)params[2]);
    return 1;
}

int modmap_map_clone(Instance *, int *params) {
    const Graph *g = bitmap_get(params[0], params[1]);
    if (!g) return 0;
    const int code = store_copy(g, 0, -1);
    return code < 0 ? 0 : code;
}

int modmap_map_name(Instance *, int *params) {
    const Graph *g = bitmap_get(params[0], params[1]);
    if (!g) return 0;
    char name[sizeof g->name + 1];
    memcpy(name, g->name, sizeof g->name);
    name[sizeof g->name] = 0;
    return string_result(name);
}

int modmap_map_set_name(Instance *, int *params) {
    Graph *g = bitmap_get(params[0], params[1]);
    const StringArg name(params[2]);
    if (g && name.get()) {
        strncpy(g->name, name.get(), sizeof g->name);
        g->name[sizeof g->name - 1] = 0;
    }
    return 0;
}

int modmap_map_exists(Instance *, int *params) { return bitmap_get(params[0], params[1]) != nullptr; }

int modmap_map_buffer(Instance *, int *params) {
    const Graph *g = bitmap_get(params[0], params[1]);
    // Only buffers in the VM address space can be handed to a program
    // (the screen graph's pixels belong to the video surface).
    if (!g || !g->data || !vm_contains(g->data)) return 0;
    return (int)vm_addr(g->data);
}

int modmap_map_unload(Instance *, int *params) { return grlib_unload_map(params[0], params[1]); }

int modmap_fpg_new(Instance *, int *) { return grlib_new(); }

int modmap_fpg_exists(Instance *, int *params) { return grlib_get(params[0]) != nullptr; }

int modmap_fpg_add(Instance *, int *params) {
    const Graph *source = bitmap_get(params[2], params[3]);
    if (!source) return 0;
    if (params[1] < 0) return -1;
    return store_copy(source, params[0], params[1]);
}

int modmap_fpg_unload(Instance *, int *params) {
    grlib_destroy(params[0]);
    return 1;
}
