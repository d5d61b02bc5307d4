// Temporary weak placeholders for run-time entry points that are still being
// written; each real definition overrides its placeholder at link time.
// This file goes away once every entry point exists.
#include <cstdlib>

#include "core/c_type.h"
#include "core/dcb.h"
#include "core/instance.h"
#include "core/orvex.h"
#include "core/string_pool.h"
#include "core/sysproc.h"
#include "files/file.h"

#define WEAK __attribute__((weak))

WEAK DCB dcb;
WEAK int debug_DCB;
WEAK ProcDef *mainproc;
WEAK int file_exists(const char *) { return 0; }
WEAK void file_alias(const char *, const char *) {}
WEAK char *getfullpath(const char *) { return nullptr; }
WEAK void string_init(void) {}
WEAK void init_c_type(void) {}
WEAK int dcb_load(const char *) { return 0; }
WEAK void sysproc_init(void) {}
WEAK void orvex_entry(int, char **) {}
WEAK void orvex_exit(int status) { exit(status); }
WEAK Instance *instance_new(ProcDef *, Instance *) { return nullptr; }
WEAK int instance_go_all(void) { return 0; }
struct Instance;
WEAK int modsay_say(Instance *, int *) { return 0; }
WEAK int modsay_say_fast(Instance *, int *) { return 0; }
