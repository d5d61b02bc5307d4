// ORV_API marks what liborvex exports: the functions, data and classes the
// launcher and the tools call. Everything else in the library is hidden and
// reachable only from code linked with the engine's objects.
#pragma once

#define ORV_API __attribute__((visibility("default")))

// ORV_INTERNAL on the declaration of library data read on hot paths: the
// compiler then addresses it directly instead of through the symbol table
// (hidden definitions alone do not tell code in other files).
#define ORV_INTERNAL __attribute__((visibility("hidden")))
