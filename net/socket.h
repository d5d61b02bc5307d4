// The socket layer (libsocket_*): IPv4 TCP and UDP sockets and numbered
// socket sets for programs.
//
// Programs hold sockets as small integer handles (1..1023), never as the
// system's descriptors: a handle names only a socket this layer opened or
// accepted, so a program cannot reach any other descriptor of the process.
// A socket set holds up to 1024 handles (a bit each); sets are numbered
// 0..g_num_socket_sets-1 and exist between libsocket_init() and
// libsocket_quit(). Set numbers, handles and lengths outside their ranges
// are refused with the failure value.
//
// Every failure answers -1 (or an empty text) and records an error number
// (the system's errno, or EBADF/EINVAL/EFAULT/ENOMEM for refusals made
// here) that libsocket_geterror() reports. Nothing is logged. Sends never
// raise SIGPIPE. Only the calls the program asks to block (blocking
// connect, send and receive, and select with its timeout) wait.
#pragma once

#include <cstdint>
#include <string>

constexpr int LIBSOCKET_FDSETSIZE = 1024;  // bits per set; handles lie below it
constexpr int LIBSOCKET_MAX_SETS = 65536;

struct SocketSet {
    uint8_t bits[LIBSOCKET_FDSETSIZE / 8];
};

extern int32_t g_num_socket_sets;  // sets made by the next libsocket_init(0); 32 at start
extern SocketSet *socketsets;      // the sets, null when there are none
extern int32_t *fd_count;          // per set: additions minus removals

int libsocket_init(int sets);
int libsocket_quit(void);
int libsocket_geterror(void);
int libsocket_getfdsetsize(void);

int libsocket_tcpopen(void);
int libsocket_udpopen(void);
int libsocket_setblock(int sock, int nonblocking);
int libsocket_close(int sock);
int libsocket_bind(int sock, int port);
int libsocket_listen(int sock, int backlog);
// Never waits: -1 at once when no connection is pending. On success stores
// the peer's address (network byte order) and port (host order).
int libsocket_accept_tcp(int sock, uint32_t *ip, int32_t *port);
int libsocket_connect_tcp(int sock, const char *dotted, int port);

int libsocket_send_tcp(int sock, const void *data, int len);
int libsocket_send_udp(int sock, const void *data, int len, const char *dotted, int port);
int libsocket_recv_tcp(int sock, void *buf, int size);
// Stores the sender's address and port when a datagram was received.
int libsocket_recv_udp(int sock, void *buf, int size, uint32_t *ip, int32_t *port);

// Waits up to `timeout_ms` for the sockets of the three sets (a number that
// is not a valid set watches nothing); answers the number of ready
// (socket, set) pairs, 0 on timeout. select keeps only the ready sockets in
// the sets; check leaves them as they were.
int libsocket_select_socketset(int rset, int wset, int eset, int timeout_ms);
int libsocket_check_socketset(int rset, int wset, int eset, int timeout_ms);

int libsocket_fdzero(int set);
int libsocket_fdset(int set, int sock);  // the set's counter before the call
int libsocket_fdclr(int set, int sock);  // the set's counter before the call
int libsocket_fdisset(int set, int sock);

// The host's name (flag 0) or the first IPv4 address it resolves to.
std::string libsocket_get_iphost(int flag);
// An address value (network byte order) in dotted form.
std::string libsocket_get_ipstr(uint32_t address);

// Records `err` as the last error and answers -1.
int libsocket_refuse(int err);
// The descriptor behind a handle, or -1 (recording EBADF).
int libsocket_fd(int sock);
// The same without recording anything.
int libsocket_descriptor(int sock);

// Test support: closes every socket, frees the sets, restores the defaults.
void libsocket_reset(void);
// Test support: the address FSOCK_BIND binds to (network byte order;
// INADDR_ANY by default).
void libsocket_set_bind_address(uint32_t address);
