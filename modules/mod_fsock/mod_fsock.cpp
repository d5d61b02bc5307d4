// mod_fsock: thin native functions over libsocket.
//
// String parameters are released before returning, whatever the outcome.
// An address parameter that does not name enough VM memory makes the call
// fail with -1 (error EFAULT) before anything is sent, received or accepted,
// so no data or connection is lost to a bad address.
#include "modules/mod_fsock/mod_fsock.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "core/dcb.h"
#include "core/string_pool.h"
#include "core/vm_access.h"
#include "net/socket.h"
#include "modules/native_args.h"

namespace {


// Native pointer to `len` bytes of program memory at `addr`, null when the
// length is negative or the range is not VM memory.
uint8_t *buffer(int addr, int len) { return len < 0 ? nullptr : vm_ptr_checked((uint32_t)addr, (uint32_t)len); }

// The failure of a call whose buffer was refused.
int bad_buffer(int len) { return libsocket_refuse(len < 0 ? EINVAL : EFAULT); }

// Null unless all four bytes at `addr` are VM memory. The program's int is reread as unsigned, so
// -4 is checked as the high address 0xFFFFFFFC instead of as a negative offset.
uint8_t *variable(int addr) { return vm_ptr_checked((uint32_t)addr, 4); }


}  // namespace

// The one-line wrappers hand their words over by value and return the socket layer's int
// unchanged; none of them turns a word into a native pointer, so they need no address check.
int modsocket_init(Instance *, int *p) { return libsocket_init(p[0]); }
int modsocket_quit(Instance *, int *) { return libsocket_quit(); }
int modsocket_geterror(Instance *, int *) { return libsocket_geterror(); }
int modsocket_getfdsetsize(Instance *, int *) { return libsocket_getfdsetsize(); }
int modsocket_tcpopen(Instance *, int *) { return libsocket_tcpopen(); }
int modsocket_udpopen(Instance *, int *) { return libsocket_udpopen(); }
int modsocket_setblock(Instance *, int *p) { return libsocket_setblock(p[0], p[1]); }
int modsocket_close(Instance *, int *p) { return libsocket_close(p[0]); }
int modsocket_bind(Instance *, int *p) { return libsocket_bind(p[0], p[1]); }
int modsocket_listen(Instance *, int *p) { return libsocket_listen(p[0], p[1]); }

// Both result variables are resolved before the accept, since a connection taken first would have
// no way to report its peer. The program's variables change only on success; a failed accept
// leaves their old values in place.
int modsocket_accept_tcp(Instance *, int *p) {
    uint8_t *ip_var = variable(p[1]), *port_var = variable(p[2]);
    if (!ip_var || !port_var) return libsocket_refuse(EFAULT);
    uint32_t ip = 0;
    int32_t port = 0;
    const int sock = libsocket_accept_tcp(p[0], &ip, &port);
    if (sock >= 0) {
        mem_store<uint32_t>(ip_var, ip);
        // The port is stored as a full 32-bit word because `variable()` vouched for exactly four
        // bytes.
        mem_store<uint32_t>(port_var, (uint32_t)port);
    }
    return sock;
}

// `address` is destroyed only after the return expression has been evaluated, so the text stays
// referenced for the whole connect call.
int modsocket_connect_tcp(Instance *, int *p) {
    StringArg address(p[1]);
    return libsocket_connect_tcp(p[0], address.text(), p[2]);
}

int modsocket_select_socketset(Instance *, int *p) { return libsocket_select_socketset(p[0], p[1], p[2], p[3]); }
int modsocket_check_socketset(Instance *, int *p) { return libsocket_check_socketset(p[0], p[1], p[2], p[3]); }

// The refused length picks the error: -1 gives EINVAL, while 16 bytes at an address outside VM
// memory give EFAULT.
int modsocket_send_tcp(Instance *, int *p) {
    const uint8_t *data = buffer(p[1], p[2]);
    if (!data) return bad_buffer(p[2]);
    return libsocket_send_tcp(p[0], data, p[2]);
}

int modsocket_send_udp(Instance *, int *p) {
    // Taken before the buffer check so that the early return also releases the string; declared
    // after it, a refused buffer would leak the reference.
    StringArg address(p[3]);
    const uint8_t *data = buffer(p[1], p[2]);
    if (!data) return bad_buffer(p[2]);
    return libsocket_send_udp(p[0], data, p[2], address.text(), p[4]);
}

int modsocket_recv_tcp(Instance *, int *p) {
    uint8_t *buf = buffer(p[1], p[2]);
    if (!buf) return bad_buffer(p[2]);
    return libsocket_recv_tcp(p[0], buf, p[2]);
}

int modsocket_recv_udp(Instance *, int *p) {
    // All three addresses are resolved before receiving, because a datagram read from the socket
    // cannot be put back. The buffer is judged first: a negative length together with a bad
    // `ip_var` reports EINVAL, not EFAULT.
    uint8_t *buf = buffer(p[1], p[2]), *ip_var = variable(p[3]), *port_var = variable(p[4]);
    if (!buf) return bad_buffer(p[2]);
    if (!ip_var || !port_var) return libsocket_refuse(EFAULT);
    uint32_t ip = 0;
    int32_t port = 0;
    const int n = libsocket_recv_udp(p[0], buf, p[2], &ip, &port);
    // A result of 0 counts as success, so the sender's address and port are stored for an empty
    // datagram too.
    if (n >= 0) {
        mem_store<uint32_t>(ip_var, ip);
        mem_store<uint32_t>(port_var, (uint32_t)port);
    }
    return n;
}

// This function and the next two each serve two program names, so FSOCK_SOCKETSET_FREE does
// exactly what FSOCK_FDZERO does; a change here reaches both.
int modsocket_fdzero(Instance *, int *p) { return libsocket_fdzero(p[0]); }
int modsocket_fdset(Instance *, int *p) { return libsocket_fdset(p[0], p[1]); }
int modsocket_fdclr(Instance *, int *p) { return libsocket_fdclr(p[0], p[1]); }
int modsocket_fdisset(Instance *, int *p) { return libsocket_fdisset(p[0], p[1]); }

// The int returned is a string id, not a number, which is why the export table gives this function
// TYPE_STRING.
int modsocket_get_iphost(Instance *, int *p) { return string_result(libsocket_get_iphost(p[0])); }

// Unlike FSOCK_GET_IPHOST, which gets the address value itself, this one gets the VM address of a
// variable holding it ("P" instead of "I").
int modsocket_get_ipstr(Instance *, int *p) {
    const uint8_t *var = variable(p[0]);
    if (!var) {
        // Called to record the error; its return value is dropped because the caller expects a
        // string id and will release whatever it gets, so an empty string with its own reference
        // is returned.
        libsocket_refuse(EFAULT);
        return string_result("");
    }
    uint32_t address;
    // Copied bytewise because a program address need not be aligned for a 32-bit load.
    memcpy(&address, var, 4);
    return string_result(libsocket_get_ipstr(address));
}

// Each row binds a program name to its parameter codes, result type and function. The codes fix
// the word order the function indexes: "IPISI" for UDPSOCK_SEND fills p[0] to p[4], with the
// string in p[3], the word wrapped in StringArg. Changing a code string therefore means changing
// the indices in the function as well. The null row ends the table.
const ExportedFunction mod_fsock_exported_functions[] = {
    {"FSOCK_INIT", "I", TYPE_DWORD, modsocket_init},
    {"FSOCK_QUIT", "", TYPE_DWORD, modsocket_quit},
    {"FSOCK_GETERROR", "", TYPE_DWORD, modsocket_geterror},
    {"FSOCK_GETFDSETSIZE", "", TYPE_DWORD, modsocket_getfdsetsize},
    {"TCPSOCK_OPEN", "", TYPE_DWORD, modsocket_tcpopen},
    {"UDPSOCK_OPEN", "", TYPE_DWORD, modsocket_udpopen},
    {"FSOCK_SETBLOCK", "II", TYPE_DWORD, modsocket_setblock},
    {"FSOCK_CLOSE", "I", TYPE_DWORD, modsocket_close},
    {"FSOCK_BIND", "II", TYPE_DWORD, modsocket_bind},
    {"TCPSOCK_LISTEN", "II", TYPE_DWORD, modsocket_listen},
    {"TCPSOCK_ACCEPT", "IPP", TYPE_DWORD, modsocket_accept_tcp},
    {"TCPSOCK_CONNECT", "ISI", TYPE_DWORD, modsocket_connect_tcp},
    {"FSOCK_SELECT", "IIII", TYPE_DWORD, modsocket_select_socketset},
    {"FSOCK_SOCKETSET_CHECK", "IIII", TYPE_DWORD, modsocket_check_socketset},
    {"TCPSOCK_SEND", "IPI", TYPE_DWORD, modsocket_send_tcp},
    {"UDPSOCK_SEND", "IPISI", TYPE_DWORD, modsocket_send_udp},
    {"TCPSOCK_RECV", "IPI", TYPE_DWORD, modsocket_recv_tcp},
    {"UDPSOCK_RECV", "IPIPP", TYPE_DWORD, modsocket_recv_udp},
    {"FSOCK_SOCKETSET_FREE", "I", TYPE_DWORD, modsocket_fdzero},
    {"FSOCK_FDZERO", "I", TYPE_DWORD, modsocket_fdzero},
    {"FSOCK_SOCKETSET_ADD", "II", TYPE_DWORD, modsocket_fdset},
    {"FSOCK_FDSET", "II", TYPE_DWORD, modsocket_fdset},
    {"FSOCK_SOCKETSET_DEL", "II", TYPE_DWORD, modsocket_fdclr},
    {"FSOCK_FDCLR", "II", TYPE_DWORD, modsocket_fdclr},
    {"FSOCK_FDISSET", "II", TYPE_DWORD, modsocket_fdisset},
    {"FSOCK_GET_IPHOST", "I", TYPE_STRING, modsocket_get_iphost},
    {"FSOCK_GET_IPSTR", "P", TYPE_STRING, modsocket_get_ipstr},
    {nullptr, nullptr, 0, nullptr},
};
