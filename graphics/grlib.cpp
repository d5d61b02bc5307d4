/*
 * Stores graphs in growable arrays indexed by code, one array to a library, and looks them up,
 * replaces and destroys them there. lib_table leads from a number to its library while lib_numbers
 * tells which numbers are taken; both must cover the same range, because lookups check the number
 * against lib_numbers.allocated before reading lib_table. Libraries own their graphs, so freeing a
 * library destroys its contents. Some functions call others with RegistryLock already held, so the
 * lock must allow nesting.
 */
#include "graphics/grlib.h"

#include <cstdlib>
#include <cstring>

#include "core/bgload.h"
#include "graphics/bitmap.h"
#include "graphics/code_alloc.h"

GraphLib *syslib;
Graph *background;
Graph *scrbitmap;

static GraphLib **lib_table;     // indexed by library number
static CodeBitmap lib_numbers;   // used library numbers; as many as lib_table holds

static GraphLib *lib_create() {
    GraphLib *lib = (GraphLib *)calloc(1, sizeof(GraphLib));
    if (!lib) return nullptr;
    lib->maps = (Graph **)calloc(32, sizeof(Graph *));
    if (!lib->maps) return free(lib), nullptr;
    lib->capacity = 32;
    return lib;
}

static void lib_free(GraphLib *lib) {
    for (int i = 0; i < lib->capacity; i++) bitmap_destroy(lib->maps[i]);
    free(lib->maps);
    free(lib);
}

void grlib_init() {
    RegistryLock lock;
    if (!syslib) syslib = lib_create();
}

int grlib_new() {
    RegistryLock lock;
    GraphLib *lib = lib_create();
    if (!lib) return -1;
    bool grown;
    int n = code_bitmap_take(&lib_numbers, &grown);
    if (n >= 0 && grown) {
        size_t entries = (size_t)lib_numbers.allocated;
        GraphLib **bigger = (GraphLib **)realloc(lib_table, entries * sizeof(GraphLib *));
        if (bigger) {
            // Zeroed entries make grlib_get answer null for numbers not handed out yet.
            memset(bigger + entries - 256, 0, 256 * sizeof(GraphLib *));
            lib_table = bigger;
        } else {
            // Taking the growth back keeps lib_numbers from covering entries that lib_table lacks.
            // The next growth zeroes those words again.
            lib_numbers.allocated -= 256;   // the new bits are all free but n
            code_bitmap_release(&lib_numbers, n);
            n = -1;
        }
    }
    if (n < 0) return lib_free(lib), -1;
    lib_table[n] = lib;
    return n;
}

GraphLib *grlib_get(int number) {
    RegistryLock lock;
    return number >= 0 && number < lib_numbers.allocated ? lib_table[number] : nullptr;
}

void grlib_destroy(int number) {
    RegistryLock lock;
    GraphLib *lib = grlib_get(number);
    if (!lib) return;
    lib_table[number] = nullptr;
    code_bitmap_release(&lib_numbers, number);
    lib_free(lib);
}

// The library a code belongs to: numbered for 1..999, else the system one.
static GraphLib *lib_for(int number, int code) {
    // Outside 1..999 the library number is ignored.
    return code >= 1 && code <= 999 ? grlib_get(number) : syslib;
}

int grlib_add_map(int number, Graph *g) {
    if (!g || g->code < 0) return -1;
    RegistryLock lock;
    GraphLib *lib = lib_for(number, g->code);
    if (!lib) return -1;
    int code = g->code;
    // Adding the same graph again must not destroy it, as it is about to be stored. Code 0 is
    // exempt too: its previous graph is overwritten in the slot, not destroyed.
    if (code < lib->capacity && lib->maps[code] && code && lib->maps[code] != g) {
        bitmap_destroy(lib->maps[code]);
        lib->maps[code] = nullptr;
    }
    if (code >= lib->capacity) {
        // Rounds up to a multiple of 32 that lies above the code: 32 gives 64, and 1000 gives
        // 1024.
        int slots = (code + 32) / 32 * 32;
        Graph **bigger = (Graph **)realloc(lib->maps, (size_t)slots * sizeof(Graph *));
        // The old array survives a failure, and the graph stays with the caller.
        if (!bigger) return -1;
        memset(bigger + lib->capacity, 0, (size_t)(slots - lib->capacity) * sizeof(Graph *));
        lib->maps = bigger;
        lib->capacity = slots;
    }
    lib->maps[code] = g;
    return code;
}

int grlib_unload_map(int number, int code) {
    RegistryLock lock;
    GraphLib *lib = lib_for(number, code);
    if (!lib || code < 0 || code >= lib->capacity || !lib->maps[code]) return 0;
    Graph *g = lib->maps[code];
    // Emptied first, so the slot does not point at a destroyed graph.
    lib->maps[code] = nullptr;
    bitmap_destroy(g);
    return 1;
}

Graph *bitmap_get(int file, int code) {
    // These two come straight from the globals, without the lock and without looking into a
    // library.
    if (file == 0 && code == -1) return scrbitmap;
    if (file == 0 && code == 0) return background;
    RegistryLock lock;
    // Below 1000 the file names the library; it also does for higher codes while syslib does not
    // exist.
    GraphLib *lib = code >= 1000 && syslib ? syslib : grlib_get(file);
    if (!lib || code < 0 || code >= lib->capacity) return nullptr;
    return lib->maps[code];
}

static void lib_forget_blend_table(GraphLib *lib, const BlendTable *t) {
    for (int i = 0; lib && i < lib->capacity; i++)
        if (lib->maps[i] && lib->maps[i]->blend_table == t) lib->maps[i]->blend_table = nullptr;
}

// Compares addresses and does not read the table. Unused numbers have null entries, which the
// helper's loop condition skips.
void grlib_forget_blend_table(const BlendTable *t) {
    if (!t) return;
    RegistryLock lock;
    lib_forget_blend_table(syslib, t);
    for (int n = 0; n < lib_numbers.allocated; n++) lib_forget_blend_table(lib_table[n], t);
    for (Graph *g : {background, scrbitmap})
        if (g && g->blend_table == t) g->blend_table = nullptr;
}

void grlib_shutdown() {
    RegistryLock lock;
    for (int n = 0; n < lib_numbers.allocated; n++)
        if (lib_table[n]) lib_free(lib_table[n]);
    free(lib_table);
    lib_table = nullptr;
    // Sets allocated to 0, so later lookups are refused before they reach the freed lib_table.
    code_bitmap_clear(&lib_numbers);
    if (syslib) lib_free(syslib);
    syslib = nullptr;
    // System codes start again from 1000.
    code_bitmap_clear(&map_code);
}
