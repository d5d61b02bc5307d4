// mod_fsock: TCP and UDP over 127.0.0.1 against peers the tests start
// themselves, socket sets and waiting, and the refusal of bad handles, set
// numbers, ports and program addresses. Every wait is bounded.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/socket.h"
#include "modules/mod_fsock/mod_fsock.h"
#include "tests/unit/lib_test_vm.h"

namespace {

using libtest::at;
using libtest::vm_block;

const uint32_t LOOPBACK = htonl(INADDR_LOOPBACK);

// A native socket bound to 127.0.0.1 on a port the system picks.
int native_bound(int type, int *port) {
    const int fd = socket(AF_INET, type, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = LOOPBACK;
    socklen_t len = sizeof sa;
    if (fd < 0 || bind(fd, (sockaddr *)&sa, sizeof sa) != 0 || getsockname(fd, (sockaddr *)&sa, &len) != 0) {
        ADD_FAILURE() << "cannot bind a loopback socket";
        return -1;
    }
    *port = ntohs(sa.sin_port);
    return fd;
}

// A port that was free a moment ago.
int free_port(int type) {
    int port = 0;
    const int fd = native_bound(type, &port);
    close(fd);
    return port;
}

bool readable(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeout_ms) == 1;
}

// Reads what arrives within the timeout (until `want` bytes or end of stream).
std::string native_read(int fd, size_t want, int timeout_ms = 3000) {
    std::string got;
    char buf[256];
    while (got.size() < want && readable(fd, timeout_ms)) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, (size_t)n);
    }
    return got;
}

class LibFsock : public libtest::LibTest {
protected:
    void SetUp() override {
        LibTest::SetUp();
        libsocket_reset();
        libsocket_set_bind_address(LOOPBACK);
    }
    void TearDown() override { libsocket_reset(); }

    static int fs(SysFunc f, std::vector<int> params = {}) { return f(nullptr, params.data()); }
    static int error() { return libsocket_geterror(); }

    // A string parameter holding the reference the function releases.
    static int text(const char *s) { return libtest::arg(s); }

    // Program memory holding `data`; its VM address.
    static int vm_bytes(const std::string &data) {
        const int addr = vm_block(data.size() + 1);
        memcpy(at<char>(addr), data.data(), data.size());
        return addr;
    }

    // Binds a handle to a free port of 127.0.0.1; answers the port (0 on failure).
    static int bind_free(int sock, int type) {
        for (int attempt = 0; attempt < 20; attempt++) {
            const int port = free_port(type);
            if (fs(modsocket_bind, {sock, port}) == 0) return port;
        }
        ADD_FAILURE() << "no free port";
        return 0;
    }

    // A listening TCP handle on 127.0.0.1; its port in *port.
    static int listener(int *port) {
        const int s = fs(modsocket_tcpopen);
        EXPECT_GT(s, 0);
        *port = bind_free(s, SOCK_STREAM);
        EXPECT_EQ(fs(modsocket_listen, {s, 4}), 0);
        return s;
    }

    // Waits (bounded) until `sock` is readable, through set 0.
    void wait_readable(int sock) {
        ASSERT_EQ(fs(modsocket_fdzero, {0}), 0);
        fs(modsocket_fdset, {0, sock});
        ASSERT_EQ(fs(modsocket_select_socketset, {0, -1, -1, 3000}), 1);
        ASSERT_EQ(fs(modsocket_fdisset, {0, sock}), 1);
    }
};

TEST_F(LibFsock, RefusesBadPortsAndForeignDescriptors) {
    ASSERT_EQ(fs(modsocket_init, {0}), 0);
    const int s = fs(modsocket_tcpopen);
    ASSERT_GT(s, 0);
    ASSERT_LT(s, LIBSOCKET_FDSETSIZE);
    for (int port : {0, 70000, -1, 65536}) {
        EXPECT_EQ(fs(modsocket_bind, {s, port}), -1) << port;
        EXPECT_EQ(error(), EINVAL);
        EXPECT_EQ(fs(modsocket_connect_tcp, {s, text("127.0.0.1"), port}), -1) << port;
    }
    // Numbers that name no socket of ours (0 and 2 are the standard
    // descriptors, which stay open).
    for (int bad : {0, 2, 1023, 1024, -1, s + 1}) {
        EXPECT_EQ(fs(modsocket_close, {bad}), -1) << bad;
        EXPECT_EQ(error(), EBADF);
        EXPECT_EQ(fs(modsocket_setblock, {bad, 1}), -1);
        EXPECT_EQ(fs(modsocket_listen, {bad, 1}), -1);
        EXPECT_EQ(fs(modsocket_send_tcp, {bad, vm_bytes("x"), 1}), -1);
    }
    for (int fd : {0, 1, 2}) EXPECT_GE(fcntl(fd, F_GETFD), 0) << fd;
    // A closed handle is refused, then reused by the next socket.
    EXPECT_EQ(fs(modsocket_close, {s}), 0);
    EXPECT_EQ(fs(modsocket_close, {s}), -1);
    EXPECT_EQ(fs(modsocket_udpopen), s);
    EXPECT_EQ(fs(modsocket_getfdsetsize), 1024);
}

TEST_F(LibFsock, TcpServerAcceptsReceivesAndAnswers) {
    int port = 0;
    const int server = listener(&port);
    const int ip_var = vm_block(4), port_var = vm_block(4);
    ASSERT_EQ(fs(modsocket_init, {4}), 0);

    // Nothing pending: the call answers at once.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(fs(modsocket_accept_tcp, {server, ip_var, port_var}), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));

    int client_port = 0;
    std::string client_got;
    std::thread client([&] {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = LOOPBACK;
        sa.sin_port = htons((uint16_t)port);
        if (connect(fd, (sockaddr *)&sa, sizeof sa) == 0) {
            socklen_t len = sizeof sa;
            getsockname(fd, (sockaddr *)&sa, &len);
            client_port = ntohs(sa.sin_port);
            send(fd, "ping", 4, 0);
            client_got = native_read(fd, 4);
        }
        close(fd);
    });

    wait_readable(server);
    // A bad address variable refuses the call without taking the connection.
    EXPECT_EQ(fs(modsocket_accept_tcp, {server, 0, port_var}), -1);
    EXPECT_EQ(error(), EFAULT);
    const int conn = fs(modsocket_accept_tcp, {server, ip_var, port_var});
    ASSERT_GT(conn, 0);
    EXPECT_EQ(*at<uint32_t>(ip_var), LOOPBACK);

    wait_readable(conn);
    const int buf = vm_block(16);
    EXPECT_EQ(fs(modsocket_recv_tcp, {conn, buf, 16}), 4);
    EXPECT_EQ(std::string(at<char>(buf), 4), "ping");
    EXPECT_EQ(fs(modsocket_send_tcp, {conn, vm_bytes("pong"), 4}), 4);
    client.join();
    EXPECT_EQ(client_got, "pong");
    EXPECT_EQ(*at<int32_t>(port_var), client_port);
    // The peer has closed: readable, and a receive answers 0.
    wait_readable(conn);
    EXPECT_EQ(fs(modsocket_recv_tcp, {conn, buf, 16}), 0);
    EXPECT_EQ(fs(modsocket_close, {conn}), 0);
}

TEST_F(LibFsock, AListeningPortIsFreeAgainRightAfterTheServerClosedItsConnections) {
    ASSERT_EQ(fs(modsocket_init, {4}), 0);
    int port = 0;
    const int server = listener(&port);
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = LOOPBACK;
    sa.sin_port = htons((uint16_t)port);
    ASSERT_EQ(connect(client, (sockaddr *)&sa, sizeof sa), 0);
    wait_readable(server);
    const int conn = fs(modsocket_accept_tcp, {server, vm_block(4), vm_block(4)});
    ASSERT_GT(conn, 0);
    // The server closes first, so its side of the connection waits out TIME_WAIT.
    EXPECT_EQ(fs(modsocket_close, {conn}), 0);
    EXPECT_EQ(native_read(client, 1), "");
    close(client);
    EXPECT_EQ(fs(modsocket_close, {server}), 0);

    const int again = fs(modsocket_tcpopen);
    ASSERT_GT(again, 0);
    EXPECT_EQ(fs(modsocket_bind, {again, port}), 0) << strerror(error());
    EXPECT_EQ(fs(modsocket_listen, {again, 4}), 0);
    EXPECT_EQ(fs(modsocket_close, {again}), 0);
}

TEST_F(LibFsock, TcpClientTalksToAnEchoServer) {
    int port = 0;
    const int lfd = native_bound(SOCK_STREAM, &port);
    ASSERT_EQ(listen(lfd, 1), 0);
    std::thread echo([lfd] {
        if (!readable(lfd, 3000)) return;
        const int fd = accept(lfd, nullptr, nullptr);
        const std::string got = native_read(fd, 5);
        send(fd, got.data(), got.size(), 0);
        close(fd);
    });

    const int s = fs(modsocket_tcpopen);
    EXPECT_EQ(fs(modsocket_connect_tcp, {s, text("127.0.0.1"), port}), 0);
    EXPECT_EQ(fs(modsocket_send_tcp, {s, vm_bytes("hello"), 5}), 5);
    ASSERT_EQ(fs(modsocket_init, {0}), 0);
    wait_readable(s);
    const int buf = vm_block(8);
    EXPECT_EQ(fs(modsocket_recv_tcp, {s, buf, 8}), 5);
    EXPECT_EQ(std::string(at<char>(buf), 5), "hello");
    // Buffers outside program memory and negative sizes are refused.
    EXPECT_EQ(fs(modsocket_recv_tcp, {s, buf, -1}), -1);
    EXPECT_EQ(error(), EINVAL);
    EXPECT_EQ(fs(modsocket_recv_tcp, {s, (int)vm_top - 4, 8}), -1);
    EXPECT_EQ(error(), EFAULT);
    EXPECT_EQ(fs(modsocket_send_tcp, {s, 0, 4}), -1);
    echo.join();
    close(lfd);

    // Nobody listens on a port that was just freed.
    const int other = fs(modsocket_tcpopen);
    EXPECT_EQ(fs(modsocket_connect_tcp, {other, text("127.0.0.1"), free_port(SOCK_STREAM)}), -1);
    EXPECT_EQ(error(), ECONNREFUSED);
}

// Writing to a connection the peer has closed fails; it never raises SIGPIPE.
TEST_F(LibFsock, SendToAClosedPeerFailsQuietly) {
    int port = 0;
    const int lfd = native_bound(SOCK_STREAM, &port);
    ASSERT_EQ(listen(lfd, 1), 0);
    std::thread closer([lfd] {
        if (readable(lfd, 3000)) close(accept(lfd, nullptr, nullptr));
    });
    const int s = fs(modsocket_tcpopen);
    ASSERT_EQ(fs(modsocket_connect_tcp, {s, text("127.0.0.1"), port}), 0);
    closer.join();
    const int data = vm_bytes(std::string(4096, 'x'));
    int result = 0;
    for (int i = 0; i < 200 && result >= 0; i++) {
        result = fs(modsocket_send_tcp, {s, data, 4096});
        if (result >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(error() == EPIPE || error() == ECONNRESET) << error();
    close(lfd);
}

TEST_F(LibFsock, UdpDatagramsCarryTheSenderAddress) {
    const int a = fs(modsocket_udpopen), b = fs(modsocket_udpopen);
    const int port_a = bind_free(a, SOCK_DGRAM), port_b = bind_free(b, SOCK_DGRAM);
    ASSERT_TRUE(port_a && port_b);
    const int data = vm_bytes("datagram");
    EXPECT_EQ(fs(modsocket_send_udp, {a, data, 8, text("127.0.0.1"), 0}), -1);
    EXPECT_EQ(fs(modsocket_send_udp, {a, data, 8, text("127.0.0.1"), 65536}), -1);
    EXPECT_EQ(fs(modsocket_send_udp, {a, data, 8, text("127.0.0.1"), port_b}), 8);

    ASSERT_EQ(fs(modsocket_init, {0}), 0);
    wait_readable(b);
    const int buf = vm_block(16), ip_var = vm_block(4), port_var = vm_block(4);
    EXPECT_EQ(fs(modsocket_recv_udp, {b, buf, 16, ip_var, 0}), -1);  // bad port variable: datagram kept
    EXPECT_EQ(fs(modsocket_recv_udp, {b, buf, 16, ip_var, port_var}), 8);
    EXPECT_EQ(std::string(at<char>(buf), 8), "datagram");
    EXPECT_EQ(*at<uint32_t>(ip_var), LOOPBACK);
    EXPECT_EQ(*at<int32_t>(port_var), port_a);
}

TEST_F(LibFsock, SetCountersAndRefusedSetNumbers) {
    // No sets before FSOCK_INIT.
    EXPECT_EQ(fs(modsocket_fdset, {0, 5}), -1);
    EXPECT_EQ(fs(modsocket_fdisset, {0, 5}), 0);
    EXPECT_EQ(fs(modsocket_fdzero, {0}), -1);

    ASSERT_EQ(fs(modsocket_init, {3}), 0);
    EXPECT_EQ(g_num_socket_sets, 3);
    EXPECT_EQ(fs(modsocket_fdset, {0, 5}), 0);
    EXPECT_EQ(fs(modsocket_fdset, {0, 5}), 1);
    EXPECT_EQ(fs(modsocket_fdisset, {0, 5}), 1);
    EXPECT_EQ(fs(modsocket_fdisset, {1, 5}), 0);
    EXPECT_EQ(fs(modsocket_fdclr, {0, 5}), 2);
    EXPECT_EQ(fs(modsocket_fdisset, {0, 5}), 0);
    EXPECT_EQ(fd_count[0], 1);
    EXPECT_EQ(fs(modsocket_fdset, {2, 1023}), 0);
    EXPECT_EQ(fs(modsocket_fdzero, {2}), 0);
    EXPECT_EQ(fd_count[2], 0);
    EXPECT_EQ(fs(modsocket_fdisset, {2, 1023}), 0);
    for (auto [set, sock] : {std::pair{3, 1}, {-1, 1}, {0, 1024}, {0, -1}, {0x7FFFFFFF, 1}}) {
        EXPECT_EQ(fs(modsocket_fdset, {set, sock}), -1) << set << "," << sock;
        EXPECT_EQ(fs(modsocket_fdclr, {set, sock}), -1) << set << "," << sock;
        EXPECT_EQ(fs(modsocket_fdisset, {set, sock}), 0) << set << "," << sock;
    }
    EXPECT_EQ(fs(modsocket_fdzero, {3}), -1);

    // Re-initialising empties the sets; 0 keeps the number.
    ASSERT_EQ(fs(modsocket_init, {0}), 0);
    EXPECT_EQ(g_num_socket_sets, 3);
    EXPECT_EQ(fd_count[0], 0);
    EXPECT_EQ(fs(modsocket_fdisset, {0, 5}), 0);
    // Sets that cannot be allocated leave none behind.
    EXPECT_EQ(fs(modsocket_init, {0x7FFFFFFF}), -1);
    EXPECT_EQ(socketsets, nullptr);
    EXPECT_EQ(fs(modsocket_fdset, {0, 5}), -1);
    ASSERT_EQ(fs(modsocket_init, {2}), 0);
    EXPECT_EQ(fs(modsocket_quit), 0);
    EXPECT_EQ(fs(modsocket_fdset, {0, 5}), -1);
    EXPECT_EQ(fs(modsocket_select_socketset, {0, -1, -1, 0}), 0);
}

TEST_F(LibFsock, SelectKeepsOnlyReadySocketsAndCheckKeepsTheSets) {
    const int quiet = fs(modsocket_udpopen), busy = fs(modsocket_udpopen), sender = fs(modsocket_udpopen);
    const int port = bind_free(busy, SOCK_DGRAM);
    ASSERT_EQ(fs(modsocket_init, {0}), 0);

    // Nothing ready: the wait lasts about the timeout and answers 0.
    fs(modsocket_fdset, {0, quiet});
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(fs(modsocket_select_socketset, {0, -1, -1, 150}), 0);
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_GE(waited, std::chrono::milliseconds(140));
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(fs(modsocket_fdisset, {0, quiet}), 0);
    EXPECT_EQ(fs(modsocket_select_socketset, {0, -1, -1, -1}), -1);
    EXPECT_EQ(error(), EINVAL);

    ASSERT_EQ(fs(modsocket_send_udp, {sender, vm_bytes("x"), 1, text("127.0.0.1"), port}), 1);
    ASSERT_TRUE(readable(libsocket_descriptor(busy), 3000));
    fs(modsocket_fdset, {0, quiet});
    fs(modsocket_fdset, {0, busy});
    fs(modsocket_fdset, {0, 700});  // not a live socket: never ready
    fs(modsocket_fdset, {1, quiet});
    // The check form leaves the sets alone; an invalid set number watches nothing.
    EXPECT_EQ(fs(modsocket_check_socketset, {0, 1, 99, 3000}), 2);  // busy readable, quiet writable
    for (int sock : {quiet, busy, 700}) EXPECT_EQ(fs(modsocket_fdisset, {0, sock}), 1) << sock;
    EXPECT_EQ(fs(modsocket_fdisset, {1, quiet}), 1);
    // The select form keeps only the ready ones.
    EXPECT_EQ(fs(modsocket_select_socketset, {0, 1, -1, 3000}), 2);
    EXPECT_EQ(fs(modsocket_fdisset, {0, busy}), 1);
    EXPECT_EQ(fs(modsocket_fdisset, {0, quiet}), 0);
    EXPECT_EQ(fs(modsocket_fdisset, {0, 700}), 0);
    EXPECT_EQ(fs(modsocket_fdisset, {1, quiet}), 1);
}

TEST_F(LibFsock, AddressTexts) {
    const int var = vm_block(4);
    *at<uint32_t>(var) = inet_addr("127.0.0.1");
    EXPECT_EQ(libtest::take(fs(modsocket_get_ipstr, {var})), "127.0.0.1");
    *at<uint32_t>(var) = inet_addr("10.1.2.3");
    EXPECT_EQ(libtest::take(fs(modsocket_get_ipstr, {var})), "10.1.2.3");
    EXPECT_EQ(libtest::take(fs(modsocket_get_ipstr, {0})), "");
    EXPECT_EQ(libtest::take(fs(modsocket_get_ipstr, {(int)vm_top - 2})), "");

    char name[256] = {};
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    EXPECT_EQ(libtest::take(fs(modsocket_get_iphost, {0})), name);
    const std::string ip = libtest::take(fs(modsocket_get_iphost, {1}));
    in_addr parsed{};
    EXPECT_TRUE(ip.empty() || inet_pton(AF_INET, ip.c_str(), &parsed) == 1) << ip;
}

// String parameters are released whether or not the call succeeds.
TEST_F(LibFsock, StringParametersAreReleased) {
    const int s = fs(modsocket_udpopen);
    const int address = libtest::arg("127.0.0.1");
    string_use(address);  // the test's own reference
    EXPECT_EQ(fs(modsocket_send_udp, {s, vm_bytes("x"), 1, address, 0}), -1);
    EXPECT_EQ(string_refcount(address), 1);
    string_use(address);
    EXPECT_EQ(fs(modsocket_connect_tcp, {1000, address, 80}), -1);
    EXPECT_EQ(string_refcount(address), 1);
    string_use(address);
    EXPECT_EQ(fs(modsocket_send_udp, {s, 0, 1, address, 9}), -1);
    EXPECT_EQ(string_refcount(address), 1);
}

}  // namespace
