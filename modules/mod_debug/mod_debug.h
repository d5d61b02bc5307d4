// The debug console: a TCP client of a debug server on the loopback address.
// The server acknowledges every message with a reply starting "ACK" and
// sends command lines; while the console is active the game is paused.
#pragma once

struct Instance;

constexpr int DEBUG_PORT = 8888;
constexpr int DEBUG_MAX_WATCHES = 128;

// Runtime entries: initialise connects (only for images with source files),
// finalise closes the socket, the exec hook arms the next-process stop.
void mod_debug_module_initialize(void);
void mod_debug_module_finalize(void);
void mod_debug_process_exec_hook(Instance *r);

// -1 for a negative descriptor or a failing mode change, 0 otherwise.
int SetSocketBlockingEnabled(int fd, int enabled);

// Engine entries (also used by tests).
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
extern int debug_next_process;
