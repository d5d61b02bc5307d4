// The debug console: a TCP client of a debug server on the loopback address.
// The server acknowledges every message with a reply starting "ACK" and
// sends command lines; while the console is active the game is paused.
#pragma once

#include "core/fixup.h"

struct Instance;

constexpr int DEBUG_PORT = 8888;
constexpr int DEBUG_MAX_WATCHES = 128;

// The locals the process commands read (INSTANCES, KILL ...), indexed by
// these rows; the module's binding points `debug_locals.rows` at its table.
enum DebugLocal { DEBUG_LOCAL_ID, DEBUG_LOCAL_FATHER, DEBUG_LOCAL_BIGBRO, DEBUG_LOCAL_SON,
                  DEBUG_LOCAL_STATUS, DEBUG_LOCAL_COUNT };
extern FixupRows debug_locals;

// -1 for a negative descriptor or a failing mode change, 0 otherwise.
int SetSocketBlockingEnabled(int fd, int enabled);

// The debug server's port: ORVANE_DEBUG_PORT when it names one (so a
// server on another port, orvdbg --port N, can be used), else DEBUG_PORT.
int debug_console_port(void);
// Connects to 127.0.0.1:`port` within `connect_ms`, then logs what the server
// sent within `greeting_ms`; 0 on success, -1 (logged) on failure.
int debug_console_connect(int port, int connect_ms, int greeting_ms);
void debug_console_close(void);
// The console activation: answers commands until the exact text "GO" or
// disconnection; no frame runs meanwhile. Leaving clears debug mode and the
// next-process flag (GO also clears the interpreter's single step).
void debug_console_activate(void);
// Sends one formatted message (at most 5000 bytes) and waits for its ACK.
void debug_console_send(const char *fmt, ...);
// Runs one command line (the text after the first word is its argument)
// and sends its reply.
void debug_console_command(const char *line);
// Watch-list and next-process state, for tests.
int debug_console_watch_count(void);
void debug_console_reset(void);
// Set by NEXTPROC: the next process that runs stops at its first line.
extern int debug_next_process;
