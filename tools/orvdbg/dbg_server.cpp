// The debug server's side of the console protocol (see dbg_server.h).
#include "tools/orvdbg/dbg_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// After a message or a command the game may still be sending: a command
// goes out only once the connection has been quiet this long.
constexpr int QUIET_MS = 250;
constexpr size_t READ_SIZE = 65536;   // larger than any message the game sends

// The steady clock never jumps when the system time is set, so differences between two readings
// are real elapsed time.
long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// send may take only part of the text, so the loop goes on from what was accepted. MSG_NOSIGNAL
// turns a closed connection into a false return instead of a SIGPIPE that would end the server.
bool send_all(int fd, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += (size_t)n;
    }
    return true;
}

}  // namespace

DbgServer::~DbgServer() {
    if (game_ >= 0) close(game_);
    if (listener_ >= 0) close(listener_);
}

bool DbgServer::listen_on(const std::string &address, int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons((uint16_t)port);
    if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) {
        on_note("not an IPv4 address: " + address);
        return false;
    }
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    // Lets a restarted server bind the port again while connections of the previous run are still
    // in TIME_WAIT.
    if (listener_ >= 0) setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (listener_ < 0 || bind(listener_, (sockaddr *)&addr, sizeof addr) != 0 || listen(listener_, 4) != 0) {
        on_note("cannot listen on " + address + ":" + std::to_string(port) + ": " + strerror(errno));
        return false;
    }
    on_note("listening on " + address + ":" + std::to_string(port) + "; start a game that has debug data");
    if ((ntohl(addr.sin_addr.s_addr) >> 24) != 127)
        on_note("warning: " + address + " is not a loopback address: whoever reaches it can drive the game's console");
    return true;
}

// The result is a poll timeout: -1 waits without limit, because only a descriptor can change
// anything then. With quiet_since_ at 1000 and the clock at 1100 it is 150; once the time has
// passed it is 0.
int DbgServer::wait_ms() const {
    if (game_ < 0 || !console_open_ || queue_.empty()) return -1;
    long long left = quiet_since_ + QUIET_MS - now_ms();
    return left > 0 ? (int)left : 0;
}

void DbgServer::queue_command(const std::string &line) {
    if (queue_.empty() && (game_ < 0 || !console_open_)) on_note("(commands wait until the game's console opens)");
    queue_.push_back(line);
}

// Reading comes before sending, so a message that has just arrived restarts the quiet time and
// holds the next command back. game_ready may only be true for a connected game, as read_game does
// not check.
void DbgServer::step(bool listener_ready, bool game_ready) {
    if (listener_ready) accept_game();
    if (game_ready) read_game();
    send_ready_command();
}

// One game at a time: a second one is told so and closed.
void DbgServer::accept_game() {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    int fd = accept4(listener_, (sockaddr *)&peer, &len, SOCK_CLOEXEC);
    if (fd < 0) return;
    char ip[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
    // The second connection is accepted before it is refused; left pending, it would keep the
    // listener readable and poll would return at once every time.
    if (game_ >= 0) {
        on_note(std::string("refused a second game from ") + ip + " (one game at a time)");
        close(fd);
        return;
    }
    game_ = fd;
    console_open_ = false;
    quiet_since_ = now_ms();
    on_note(std::string("game connected from ") + ip);
    send_all(game_, "orvdbg ready\n");
}

// Queued commands stay and go to the next game that opens its console. The -1 makes poll skip the
// entry and lets accept_game take a new game.
void DbgServer::drop_game(const char *why) {
    close(game_);
    game_ = -1;
    console_open_ = false;
    on_note(why);
}

void DbgServer::read_game() {
    static char buf[READ_SIZE];
    ssize_t n;
    do n = recv(game_, buf, sizeof buf, 0); while (n < 0 && errno == EINTR);
    if (n <= 0) return drop_game("game disconnected");
    std::string text(buf, (size_t)n);
    quiet_since_ = now_ms();
    if (!send_all(game_, "ACK")) return drop_game("game disconnected");
    // Opens the console only when the whole text of one read is DBGON; that text is acknowledged
    // but not printed.
    if (text == "DBGON") {
        console_open_ = true;
        on_note("console open: the game is paused (HELP lists the commands, GO continues)");
        return;
    }
    on_output(text);
}

void DbgServer::send_ready_command() {
    // The same conditions as in wait_ms, so a poll that timed out finds the command due.
    if (game_ < 0 || !console_open_ || queue_.empty() || now_ms() - quiet_since_ < QUIET_MS) return;
    std::string line = queue_.front();
    queue_.pop_front();
    if (!send_all(game_, line + "\n")) return drop_game("game disconnected");
    // Restarts the quiet time, so the next queued command waits for the answer to this one.
    quiet_since_ = now_ms();
    // Only the exact text GO ends the console's activation.
    if (line == "GO") {
        console_open_ = false;
        on_note("the game runs on");
    }
}
