// The debug server's side of the console protocol: one game at a time on a
// listening TCP socket; every message the game sends is printed and
// acknowledged with "ACK"; the user's command lines wait in a queue and go
// to the game one at a time while its console is open ("DBGON" opens it,
// the command "GO" closes it) and the game is quiet, so a command never
// lands where the game expects an acknowledgement.
#pragma once

#include <deque>
#include <functional>
#include <string>

struct DbgServer {
    // What the server shows: console output of the game, and notes of its own.
    std::function<void(const std::string &)> on_output;
    std::function<void(const std::string &)> on_note;

    // Listens on address:port; false with a note when it cannot.
    bool listen_on(const std::string &address, int port);
    // Descriptors to wait on, and the longest wait before step() has work.
    int listen_fd() const { return listener_; }
    int game_fd() const { return game_; }
    int wait_ms() const;
    // Takes a new game, reads its messages and sends queued commands.
    void step(bool listener_ready, bool game_ready);
    void queue_command(const std::string &line);

    bool game_connected() const { return game_ >= 0; }
    bool console_open() const { return console_open_; }
    size_t queued() const { return queue_.size(); }
    ~DbgServer();

private:
    void accept_game();
    void read_game();
    void drop_game(const char *why);
    void send_ready_command();

    int listener_ = -1;
    int game_ = -1;
    bool console_open_ = false;
    long long quiet_since_ = 0;   // ms clock of the last message or command
    std::deque<std::string> queue_;
};
