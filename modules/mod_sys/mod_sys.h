// mod_sys: environment variables and opening a link with the platform.
#pragma once

#include "core/sysproc.h"

int modsys_getenv(Instance *caller, int *params);
int modsys_exec(Instance *caller, int *params);

// Opens `target` (a URL or path) with the platform and does not wait.
// Android: the application's static Java method "openURL". Elsewhere: the
// program named by ORV_OPENER (default "xdg-open") run as a separate
// process with the target as its one argument, never through a shell.
// Answers 1 when the opener was started.
int modsys_open_link(const char *target);

extern const ExportedFunction mod_sys_exported_functions[];
