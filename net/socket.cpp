// libsocket: socket handles, opening, connecting, sending and receiving.
//
// Handle h (1..LIBSOCKET_FDSETSIZE-1) is live while fds[h] holds its
// descriptor; handles are reused lowest first. Descriptors are opened
// close-on-exec, so programs started by the run-time do not inherit them.
#include "net/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#ifndef MSG_NOSIGNAL
// Maps small handles to system descriptors and wraps the socket calls, so callers work with
// handles alone. Opening and accepting store their descriptor through adopt(). The calls that use
// a socket turn its handle back into a descriptor with libsocket_fd() and pass the system call's
// result through checked(). Failures go through libsocket_refuse(), which sets the shared
// last_error and yields -1. The table prepares itself on first use.
#define MSG_NOSIGNAL 0
#endif

namespace {

constexpr int NO_FD = -1;

int fds[LIBSOCKET_FDSETSIZE];
bool fds_ready;
// Successful calls leave this unchanged, so it is meaningful only after a failure.
int last_error;
uint32_t bind_address = htonl(INADDR_ANY);

// Static storage starts as zeros, and 0 is a valid descriptor number, so free slots must become
// NO_FD before the table is first read.
void ensure_table() {
    if (fds_ready) return;
    for (int &fd : fds) fd = NO_FD;
    fds_ready = true;
}

// A new handle for `fd`; closes it and answers -1 when every handle is taken.
int adopt(int fd) {
    // errno is read before another call can overwrite it, so callers pass the system call's result
    // straight in.
    if (fd < 0) return libsocket_refuse(errno);
    ensure_table();
    for (int h = 1; h < LIBSOCKET_FDSETSIZE; h++)
        if (fds[h] == NO_FD) {
            fds[h] = fd;
            return h;
        }
    // Without a handle the descriptor could never be closed later, so it is closed now.
    close(fd);
    return libsocket_refuse(EMFILE);
}

int open_socket(int type, int protocol) { return adopt(socket(AF_INET, type | SOCK_CLOEXEC, protocol)); }

// Keeps the cast to uint16_t in address_of() lossless: 65536 would turn into 0, which bind() takes
// as a request for any free port.
bool valid_port(int port) { return port >= 1 && port <= 65535; }

// Takes ip in network byte order but port in host order.
sockaddr_in address_of(uint32_t ip, int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = ip;
    sa.sin_port = htons((uint16_t)port);
    return sa;
}

// The system call's result; a negative one records errno.
int checked(long result) {
    if (result < 0) return libsocket_refuse(errno);
    return result > INT_MAX ? INT_MAX : (int)result;
}

}  // namespace

int libsocket_refuse(int err) {
    last_error = err;
    return -1;
}

int libsocket_descriptor(int sock) {
    ensure_table();
    return sock > 0 && sock < LIBSOCKET_FDSETSIZE ? fds[sock] : NO_FD;
}

int libsocket_fd(int sock) {
    const int fd = libsocket_descriptor(sock);
    return fd == NO_FD ? libsocket_refuse(EBADF) : fd;
}

int libsocket_geterror(void) { return last_error; }
int libsocket_getfdsetsize(void) { return LIBSOCKET_FDSETSIZE; }

int libsocket_tcpopen(void) { return open_socket(SOCK_STREAM, IPPROTO_TCP); }
int libsocket_udpopen(void) { return open_socket(SOCK_DGRAM, IPPROTO_UDP); }

int libsocket_setblock(int sock, int nonblocking) {
    const int fd = libsocket_fd(sock);
    if (fd < 0) return -1;
    // Reads the current flags first, so that only O_NONBLOCK changes.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return libsocket_refuse(errno);
    return checked(fcntl(fd, F_SETFL, nonblocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK));
}

int libsocket_close(int sock) {
    const int fd = libsocket_fd(sock);
    if (fd < 0) return -1;
    // The slot is freed before close() runs, so the handle is given up even if close() reports an
    // error.
    fds[sock] = NO_FD;
    shutdown(fd, SHUT_RD);
    return checked(close(fd));
}

int libsocket_bind(int sock, int port) {
    if (!valid_port(port)) return libsocket_refuse(EINVAL);
    const int fd = libsocket_fd(sock);
    if (fd < 0) return -1;
    // A stream socket may take a port whose earlier connections still wait
    // out TIME_WAIT, so a server restarted at once can listen again.
    int type = 0, on = 1;
    socklen_t len = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0 && type == SOCK_STREAM)
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in sa = address_of(bind_address, port);
    return checked(bind(fd, (const sockaddr *)&sa, sizeof sa));
}

int libsocket_listen(int sock, int backlog) {
    const int fd = libsocket_fd(sock);
    if (fd < 0) return -1;
    return checked(listen(fd, backlog));
}

int libsocket_accept_tcp(int sock, uint32_t *ip, int32_t *port) {
    const int fd = libsocket_fd(sock);
    if (fd < 0) return -1;
    pollfd p{fd, POLLIN, 0};
    // A timeout of 0 only asks about the present state, so a blocking listener with nothing
    // pending never reaches accept4().
    const int ready = poll(&p, 1, 0);
    if (ready < 0) return libsocket_refuse(errno);
    if (ready == 0 || !(p.revents & POLLIN)) return libsocket_refuse(EWOULDBLOCK);
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    // With a full handle table adopt() closes the new connection, and *ip and *port stay
    // untouched.
    const int h = adopt(accept4(fd, (sockaddr *)&peer, &len, SOCK_CLOEXEC));
    if (h < 0) return -1;
    *ip = peer.sin_addr.s_addr;
    *port = ntohs(peer.sin_port);
    return h;
}

int libsocket_connect_tcp(int sock, const char *dotted, int port) {
    if (!valid_port(port)) return libsocket_refuse(EINVAL);
    const int fd = libsocket_fd(sock);
    if (fd < 0) return -1;
    const sockaddr_in sa = address_of(inet_addr(dotted ? dotted : ""), port);
    // On a nonblocking socket a connection still being made also answers -1, with EINPROGRESS
    // recorded.
    return checked(connect(fd, (const sockaddr *)&sa, sizeof sa));
}

int libsocket_send_tcp(int sock, const void *data, int len) {
    const int fd = libsocket_fd(sock);
    if (fd < 0) return -1;
    // A negative len must be caught before the cast, where -1 would become the largest size_t.
    // Null data is accepted only with len 0.
    if (len < 0 || (!data && len)) return libsocket_refuse(EINVAL);
    return checked(send(fd, data, (size_t)len, MSG_NOSIGNAL));
}

int libsocket_send_udp(int sock, const void *data, int len, const char *dotted, int port) {
    if (!valid_port(port)) return libsocket_refuse(EINVAL);
    const int fd = libsocket_fd(sock);
    if (fd < 0) return -1;
    if (len < 0 || (!data && len)) return libsocket_refuse(EINVAL);
    const sockaddr_in sa = address_of(inet_addr(dotted ? dotted : ""), port);
    return checked(sendto(fd, data, (size_t)len, MSG_NOSIGNAL, (const sockaddr *)&sa, sizeof sa));
}

int libsocket_recv_tcp(int sock, void *buf, int size) {
    const int fd = libsocket_fd(sock);
    if (fd < 0) return -1;
    if (size < 0 || (!buf && size)) return libsocket_refuse(EINVAL);
    // 0 means that the peer has ended its sending side, or that size was 0.
    return checked(recv(fd, buf, (size_t)size, 0));
}

int libsocket_recv_udp(int sock, void *buf, int size, uint32_t *ip, int32_t *port) {
    const int fd = libsocket_fd(sock);
    if (fd < 0) return -1;
    if (size < 0 || (!buf && size)) return libsocket_refuse(EINVAL);
    sockaddr_in from{};
    socklen_t len = sizeof from;
    // A datagram longer than size is cut and its rest is lost. 0 can be an empty datagram, so the
    // test below accepts it.
    const int n = checked(recvfrom(fd, buf, (size_t)size, 0, (sockaddr *)&from, &len));
    if (n >= 0) {
        *ip = from.sin_addr.s_addr;
        *port = ntohs(from.sin_port);
    }
    return n;
}

std::string libsocket_get_iphost(int flag) {
    char name[256];
    if (gethostname(name, sizeof name) != 0) {
        libsocket_refuse(errno);
        return "";
    }
    // gethostname() need not terminate a name it had to cut.
    name[sizeof name - 1] = '\0';
    if (!flag) return name;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) {
        libsocket_refuse(EHOSTUNREACH);
        return "";
    }
    // The AF_INET hint makes the result a sockaddr_in; the address is copied out before the list
    // is freed.
    const uint32_t ip = ((const sockaddr_in *)found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return libsocket_get_ipstr(ip);
}

std::string libsocket_get_ipstr(uint32_t address) {
    in_addr a{};
    a.s_addr = address;
    char text[INET_ADDRSTRLEN];
    return inet_ntop(AF_INET, &a, text, sizeof text) ? text : "";
}

void libsocket_reset(void) {
    // Without this, a reset before any other call would take the zeros for open handles and close
    // descriptor 0.
    ensure_table();
    for (int h = 1; h < LIBSOCKET_FDSETSIZE; h++)
        if (fds[h] != NO_FD) libsocket_close(h);
    libsocket_quit();
    g_num_socket_sets = 32;
    // Cleared after the closing loop, since a failing libsocket_close() records an error.
    last_error = 0;
    bind_address = htonl(INADDR_ANY);
}

void libsocket_set_bind_address(uint32_t address) { bind_address = address; }
