// mod_fsock: the sockets programs call by name. Each function unpacks its
// parameter words, checks every program address against the VM address
// space, and calls the socket layer (net/socket.h).
#pragma once

#include "core/sysproc.h"

// Declares the native entry points behind the socket names and the table that publishes them. They
// share one shape, calling instance and parameter words in, one int out, so that a single table
// type can hold them all. `params` must supply as many words as the function's code string in that
// table has letters.
int modsocket_init(Instance *caller, int *params);
int modsocket_quit(Instance *caller, int *params);
int modsocket_geterror(Instance *caller, int *params);
int modsocket_getfdsetsize(Instance *caller, int *params);
int modsocket_tcpopen(Instance *caller, int *params);
int modsocket_udpopen(Instance *caller, int *params);
int modsocket_setblock(Instance *caller, int *params);
int modsocket_close(Instance *caller, int *params);
int modsocket_bind(Instance *caller, int *params);
int modsocket_listen(Instance *caller, int *params);
int modsocket_accept_tcp(Instance *caller, int *params);
int modsocket_connect_tcp(Instance *caller, int *params);
int modsocket_select_socketset(Instance *caller, int *params);
int modsocket_check_socketset(Instance *caller, int *params);
int modsocket_send_tcp(Instance *caller, int *params);
int modsocket_send_udp(Instance *caller, int *params);
int modsocket_recv_tcp(Instance *caller, int *params);
int modsocket_recv_udp(Instance *caller, int *params);
int modsocket_fdzero(Instance *caller, int *params);
int modsocket_fdset(Instance *caller, int *params);
int modsocket_fdclr(Instance *caller, int *params);
int modsocket_fdisset(Instance *caller, int *params);
int modsocket_get_iphost(Instance *caller, int *params);
int modsocket_get_ipstr(Instance *caller, int *params);

// Declared without a size, so readers rely on the closing null row. The `extern` also gives the
// const array external linkage where it is defined, in a source that includes this header.
extern const ExportedFunction mod_fsock_exported_functions[];
