// Graphic libraries: numbered containers in which graphs are found by code.
//
// Library numbers start at 0; codes 1..999 live in numbered libraries,
// code 0 and codes 1000 and up in the system library `syslib`. Programs
// name a graph by (file, code) and bitmap_get resolves it. The library
// table, the libraries' slots and the system codes are shared with
// background loaders: every function here takes the registry lock.
#pragma once

#include <cstdint>

struct Graph;
struct BlendTable;

struct GraphLib {
    Graph **maps;       // indexed by code
    int32_t capacity;   // slots in maps
    char name[64];
};

extern GraphLib *syslib;
extern Graph *background;   // (0, 0): the screen-sized graph drawn first every frame
extern Graph *scrbitmap;    // (0, -1): the screen graph

void grlib_init();                    // creates syslib unless it exists
int grlib_new();                      // a new empty library's number, -1 when out of memory
// The library, none for numbers outside the table or free. The record stays
// valid until grlib_destroy; read its slots under RegistryLock (a loader may
// grow them) or, better, through bitmap_get.
GraphLib *grlib_get(int number);
void grlib_destroy(int number);       // destroys the library and all its graphs
// Stores the graph under its code (replacing and destroying a previous
// graph of that code): codes 1..999 in library `number`, 0 and 1000+ in
// syslib. The code, or -1 (negative code, missing library, no memory).
int grlib_add_map(int number, Graph *graph);
// Destroys graph `code` of library `number` (codes outside 1..999: syslib);
// 1 when one was removed, else 0.
int grlib_unload_map(int number, int code);
// The graph (file, code), or none: (0, -1) the screen graph, (0, 0) the
// background, codes 1000+ the system library whatever the file.
Graph *bitmap_get(int file, int code);

// Clears every reference to a blend table from registered graphs and the
// background and screen graphs (the table is being freed).
void grlib_forget_blend_table(const BlendTable *table);

// Destroys every library, the system library and the code sets: back to
// the state before grlib_init (module finalisation and tests).
void grlib_shutdown();
