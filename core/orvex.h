// Run-time entry and exit, and the background loader (core/bgload.h).
#pragma once

#include "core/api.h"

// Hands the command line and the operating-system identifier to the
// program: global word 0 = argc, words 1..32 = the first 32 arguments as
// string ids (one reference each), word 34 = OS_ID (atol of the environment
// variable, 1003 when unset). Only words that lie inside the image's global
// data are written. Builds the cosine table and catches the stop signals
// (orvex_catch_stop_signals).
ORV_API void orvex_entry(int argc, char **argv);

// From now on SIGINT and SIGTERM end the run through the scheduler's normal
// end: the main loop returns, orvex_exit runs the finalisers (files are
// closed complete) and the status is 128 + the signal (130, 143), or the
// program's own when it was already ending. A second signal takes the
// default action.
void orvex_catch_stop_signals(void);
// True once a stop signal asked the run to end.
bool orvex_stop_signalled(void);

// Runs every module finaliser in registration order, then ends the process
// with `status`.
[[noreturn]] ORV_API void orvex_exit(int status);

// See core/bgload.h.
int bgload(int (*loader)(const char *), int *params);

// Application names for the window and module code; nothing assigns them.
ORV_API extern char *appname, *appexename, *appexepath, *appexefullpath, *apptitle;

// Reserved global words.
enum {
    GLO_ARGC = 0,
    GLO_ARGV = 1,          // words 1..32
    GLO_MAX_ARGS = 32,
    GLO_OS_ID = 34,
};
constexpr int OS_ID_DEFAULT = 1003;
