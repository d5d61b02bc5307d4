// Connection to the debug server and the message exchange over it.
#include "debug/console.h"

#include <SDL.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/dcb.h"
#include "core/instance.h"

static int debug_socket = -1;
static constexpr int REPLY_SIZE = 2000;
static constexpr int MESSAGE_SIZE = 5000;
static constexpr int ACK_WAIT_MS = 5000;   // a silent server never blocks a message longer

int debug_next_process;

int SetSocketBlockingEnabled(int fd, int enabled) {
    if (fd < 0) return -1;
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags == -1) return -1;
    flags = enabled ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0 ? 0 : -1;
}

// Waits up to `ms` for `fd` to become ready for `events`; true when ready.
static bool wait_ready(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    int r;
    do r = poll(&p, 1, ms); while (r < 0 && errno == EINTR);
    return r > 0;
}

// Waits the whole greeting time, then logs everything the server sent by
// then, so a greeting that arrives in parts is read whole and never taken
// for the reply to a later message.
static void log_greeting(int greeting_ms) {
    char buf[REPLY_SIZE + 1];
    if (greeting_ms > 0) SDL_Delay((uint32_t)greeting_ms);
    SetSocketBlockingEnabled(debug_socket, 0);
    ssize_t n;
    while ((n = recv(debug_socket, buf, REPLY_SIZE, 0)) > 0) {
        buf[n] = 0;
        SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "%s\n", buf);
    }
    SetSocketBlockingEnabled(debug_socket, 1);
}

int debug_console_connect(int port, int connect_ms, int greeting_ms) {
    debug_console_close();
    debug_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (debug_socket < 0) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Could not create socket\n");
        return -1;
    }
    SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "Socket created\n");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons((uint16_t)port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Bounded connect: non-blocking, then wait for the outcome.
    SetSocketBlockingEnabled(debug_socket, 0);
    int r = connect(debug_socket, (sockaddr *)&addr, sizeof addr);
    bool ok = r == 0;
    if (r < 0 && errno == EINPROGRESS && wait_ready(debug_socket, POLLOUT, connect_ms)) {
        int err = 0;
        socklen_t len = sizeof err;
        ok = getsockopt(debug_socket, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
    if (!ok) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "connect failed. Error\n");
        debug_console_close();
        return -1;
    }
    SetSocketBlockingEnabled(debug_socket, 1);
    SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "Connected\n");
    log_greeting(greeting_ms);
    return 0;
}

void debug_console_close(void) {
    if (debug_socket >= 0) close(debug_socket);
    debug_socket = -1;
}

// Sends the text; false when the socket is invalid or the send fails.
static bool send_text(const char *text) {
    if (debug_socket < 0) return false;
    size_t len = strlen(text), done = 0;
    while (done < len) {
        ssize_t n = send(debug_socket, text + done, len - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Send failed for %s\n", text);
            return false;
        }
        done += (size_t)n;
    }
    char reply[REPLY_SIZE + 1];
    ssize_t n = -1;
    if (wait_ready(debug_socket, POLLIN, ACK_WAIT_MS)) n = recv(debug_socket, reply, REPLY_SIZE, 0);
    if (n < 0) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "recv failed\n");
        return true;
    }
    reply[n] = 0;
    if (strncmp(reply, "ACK", 3) != 0)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "server reply incorrect\n");
    return true;
}

static bool vsend(const char *fmt, va_list ap) {
    char text[MESSAGE_SIZE + 1];
    vsnprintf(text, sizeof text, fmt, ap);
    return send_text(text);
}

void debug_console_send(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsend(fmt, ap);
    va_end(ap);
}

static void leave_debug(void) {
    debug_mode = 0;
    force_debug = 0;
    debug_next_process = 0;
}

// Receives one command line into `buf` without its trailing line end;
// false when the connection ended or failed.
static bool receive_command(char *buf) {
    ssize_t n;
    do n = recv(debug_socket, buf, REPLY_SIZE, 0); while (n < 0 && errno == EINTR);
    if (n == 0) SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "Debug server disconnected\n");
    if (n <= 0) return false;
    while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) n--;
    buf[n] = 0;
    return true;
}

void debug_console_activate(void) {
    if (debug_socket < 0 || dcb.data.source_file_count == 0) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "Debug mode cannot activate since debugger is not connected\n");
        return;
    }
    debug_mode = 1;
    force_debug = 1;
    SetSocketBlockingEnabled(debug_socket, 1);
    if (!send_text("DBGON")) {
        leave_debug();
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "Debug mode cannot activate since debugger is not connected\n");
        return;
    }
    // Only the exact text "GO" ends the activation; step commands set their
    // stop and the console keeps answering until then.
    char buf[REPLY_SIZE + 1];
    while (debug_socket >= 0 && receive_command(buf)) {
        SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "server_msg: '%s'\n", buf);
        debug_console_command(buf);
        if (strcmp(buf, "GO") == 0) break;
    }
    SetSocketBlockingEnabled(debug_socket, 0);
    leave_debug();
}

int debug_console_port(void) {
    const char *env = getenv("ORVANE_DEBUG_PORT");
    char *end;
    long port = env ? strtol(env, &end, 10) : 0;
    return env && *env && !*end && port > 0 && port < 65536 ? (int)port : DEBUG_PORT;
}
