// ORV_API marks what liborvex exports: the functions, data and classes the
// launcher and the tools call. Everything else in the library is hidden and
// reachable only from code linked with the engine's objects.
#pragma once

#define ORV_API __attribute__((visibility("default")))
