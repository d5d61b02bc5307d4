// mod_time: clock readings and formatted local time.
#pragma once

#include <cstdint>
#include <string>

#include "core/sysproc.h"

int modtime_get_timer(Instance *caller, int *params);
int modtime_time(Instance *caller, int *params);
int modtime_ftime(Instance *caller, int *params);

// The local time of `t` formatted with strftime, cut to at most 127 bytes;
// empty when the format yields nothing or the time cannot be converted.
std::string modtime_format(const char *format, int64_t t);

// Module start makes sure SDL's timer subsystem runs; module end stops it if
// module start was the one that started it.
void mod_time_module_initialize(void);
void mod_time_module_finalize(void);

extern const ExportedFunction mod_time_exported_functions[];
