// libsocket: the numbered socket sets and waiting on them.
//
// A set is a bitmap over handles. Waiting translates the handles of the
// watched sets into their descriptors and polls them, so descriptors of any
// value can be watched; handles that are no longer live are not watched and
// never reported ready. A socket counts as readable, writable or exceptional
// under the same conditions select() uses.
#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/socket.h"

int32_t g_num_socket_sets = 32;
SocketSet *socketsets = nullptr;
int32_t *fd_count = nullptr;

namespace {

int allocated_sets;  // number of sets in `socketsets`

enum { WATCH_READ, WATCH_WRITE, WATCH_ERROR, WATCH_KINDS };

constexpr short POLL_REQUEST[WATCH_KINDS] = {POLLIN, POLLOUT, POLLPRI};
constexpr short POLL_READY[WATCH_KINDS] = {POLLIN | POLLHUP | POLLERR, POLLOUT | POLLERR, POLLPRI};

bool valid_set(int set) { return socketsets && set >= 0 && set < allocated_sets; }
bool valid_socket(int sock) { return sock >= 0 && sock < LIBSOCKET_FDSETSIZE; }

bool has(const SocketSet &s, int sock) { return s.bits[sock >> 3] & (1u << (sock & 7)); }
void put(SocketSet &s, int sock) { s.bits[sock >> 3] |= (uint8_t)(1u << (sock & 7)); }
void drop(SocketSet &s, int sock) { s.bits[sock >> 3] &= (uint8_t)~(1u << (sock & 7)); }

// Moves a set's counter (wrapping, never overflowing); answers its old value.
int count_by(int set, int step) {
    const int32_t before = fd_count[set];
    fd_count[set] = (int32_t)((uint32_t)before + (uint32_t)step);
    return before;
}

void free_sets() {
    free(socketsets);
    free(fd_count);
    socketsets = nullptr;
    fd_count = nullptr;
    allocated_sets = 0;
}

// Polls the sockets of the given sets (null: not watched); `ready` receives
// the ready ones. Answers the number of ready (socket, set) pairs, or -1.
int wait_for(const SocketSet *watched[WATCH_KINDS], SocketSet ready[WATCH_KINDS], int timeout_ms) {
    if (timeout_ms < 0) return libsocket_refuse(EINVAL);
    std::vector<pollfd> polls;
    std::vector<int> socks;
    for (int sock = 1; sock < LIBSOCKET_FDSETSIZE; sock++) {
        short events = 0;
        for (int k = 0; k < WATCH_KINDS; k++)
            if (watched[k] && has(*watched[k], sock)) events |= POLL_REQUEST[k];
        if (!events) continue;
        const int fd = libsocket_descriptor(sock);
        if (fd < 0) continue;
        polls.push_back(pollfd{fd, events, 0});
        socks.push_back(sock);
    }
    const int n = poll(polls.data(), (nfds_t)polls.size(), timeout_ms);
    if (n < 0) return libsocket_refuse(errno);
    int count = 0;
    for (size_t i = 0; i < polls.size(); i++)
        for (int k = 0; k < WATCH_KINDS; k++)
            if (watched[k] && has(*watched[k], socks[i]) && (polls[i].revents & POLL_READY[k])) {
                put(ready[k], socks[i]);
                count++;
            }
    return count;
}

int watch(const int sets[WATCH_KINDS], int timeout_ms, bool keep_sets) {
    const SocketSet *watched[WATCH_KINDS];
    for (int k = 0; k < WATCH_KINDS; k++) watched[k] = valid_set(sets[k]) ? &socketsets[sets[k]] : nullptr;
    SocketSet ready[WATCH_KINDS] = {};
    const int count = wait_for(watched, ready, timeout_ms);
    if (count >= 0 && !keep_sets)
        for (int k = 0; k < WATCH_KINDS; k++)
            if (watched[k]) socketsets[sets[k]] = ready[k];
    return count;
}

}  // namespace

int libsocket_init(int sets) {
    if (sets > 0) g_num_socket_sets = sets;
    free_sets();
    if (g_num_socket_sets <= 0 || g_num_socket_sets > LIBSOCKET_MAX_SETS) return libsocket_refuse(ENOMEM);
    socketsets = (SocketSet *)calloc((size_t)g_num_socket_sets, sizeof(SocketSet));
    fd_count = (int32_t *)calloc((size_t)g_num_socket_sets, sizeof(int32_t));
    if (!socketsets || !fd_count) {
        free_sets();
        return libsocket_refuse(ENOMEM);
    }
    allocated_sets = g_num_socket_sets;
    return 0;
}

int libsocket_quit(void) {
    free_sets();
    return 0;
}

int libsocket_select_socketset(int rset, int wset, int eset, int timeout_ms) {
    const int sets[WATCH_KINDS] = {rset, wset, eset};
    return watch(sets, timeout_ms, false);
}

int libsocket_check_socketset(int rset, int wset, int eset, int timeout_ms) {
    const int sets[WATCH_KINDS] = {rset, wset, eset};
    return watch(sets, timeout_ms, true);
}

int libsocket_fdzero(int set) {
    if (!valid_set(set)) return libsocket_refuse(EINVAL);
    memset(&socketsets[set], 0, sizeof(SocketSet));
    fd_count[set] = 0;
    return 0;
}

int libsocket_fdset(int set, int sock) {
    if (!valid_set(set) || !valid_socket(sock)) return libsocket_refuse(EINVAL);
    put(socketsets[set], sock);
    return count_by(set, 1);
}

int libsocket_fdclr(int set, int sock) {
    if (!valid_set(set) || !valid_socket(sock)) return libsocket_refuse(EINVAL);
    drop(socketsets[set], sock);
    return count_by(set, -1);
}

int libsocket_fdisset(int set, int sock) {
    if (!valid_set(set) || !valid_socket(sock)) return 0;
    return has(socketsets[set], sock) ? 1 : 0;
}
