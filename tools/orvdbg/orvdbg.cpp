// orvdbg: the debug server a game's debug console connects to.
//
//   orvdbg [--port N] [--listen ADDRESS] [--color|--no-color]
//
// Listens on 127.0.0.1:8888 (the console's address) for one game at a time,
// acknowledges every message as the console expects, prints the console's
// output and sends the lines typed (or read from a script on standard
// input) as commands while the game's console is open. On a terminal the
// console's colours are kept and lines are edited with history
// (~/.orvdbg_history); otherwise the colour sequences are removed.
#include <poll.h>
#include <readline/history.h>
#include <readline/readline.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "tools/orvdbg/dbg_server.h"

namespace {

const char USAGE[] =
    "Usage: orvdbg [--port N] [--listen ADDRESS] [--color|--no-color]\n"
    "The debug server of the Orvane debug console: a game with debug data\n"
    "connects to it at start-up; its console opens when the game stops.\n"
    "Type console commands (HELP lists them; GO lets the game run on).\n"
    "\n"
    "  --port N          port to listen on (default 8888, the console's)\n"
    "  --listen ADDRESS  IPv4 address to listen on (default 127.0.0.1: only\n"
    "                    this machine; another address lets others connect)\n"
    "  --color, --no-color  keep or remove the console's colours (default:\n"
    "                    kept on a terminal)\n"
    "  -h, --help        show this text\n";

const char PROMPT[] = "orvdbg> ";

bool interactive;   // standard input is a terminal: readline editing
bool colour;

// The text without ANSI escape sequences (ESC '[' ... final letter).
std::string strip_ansi(const std::string &s) {
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '\033' && i + 1 < s.size() && s[i + 1] == '[') {
            i += 2;
            while (i < s.size() && !((s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= 'a' && s[i] <= 'z'))) i++;
            continue;
        }
        if (s[i] != '\a') out += s[i];
    }
    return out;
}

// Prints above the line being edited, which is then shown again.
void print_text(const std::string &text) {
    std::string shown = colour ? text : strip_ansi(text);
    if (shown.empty() || shown.back() != '\n') shown += colour ? "\033[0m\n" : "\n";
    if (!interactive) {
        fputs(shown.c_str(), stdout);
        fflush(stdout);
        return;
    }
    char *saved = rl_copy_text(0, rl_end);
    int point = rl_point;
    rl_set_prompt("");
    rl_replace_line("", 0);
    rl_redisplay();
    fputs(shown.c_str(), stdout);
    fflush(stdout);
    rl_set_prompt(PROMPT);
    rl_replace_line(saved, 0);
    rl_point = point;
    rl_redisplay();
    free(saved);
}

void print_note(const std::string &note) {
    print_text(colour ? "\033[38;2;160;160;160m" + note + "\033[0m" : "orvdbg: " + note);
}

DbgServer server;
bool input_done;

void take_line(const std::string &raw) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty()) return;
    server.queue_command(line);
}

void on_readline(char *line) {
    if (!line) {
        input_done = true;
        rl_callback_handler_remove();
        return;
    }
    if (*line) add_history(line);
    take_line(line);
    free(line);
}

std::string history_path() {
    const char *home = getenv("HOME");
    return home ? std::string(home) + "/.orvdbg_history" : "";
}

// Reads what standard input has: one character for readline, else a line.
void read_input() {
    if (interactive) {
        rl_callback_read_char();
        return;
    }
    std::string line;
    if (!std::getline(std::cin, line)) {
        input_done = true;
        return;
    }
    take_line(line);
}

bool parse_port(const char *text, int *port) {
    char *end;
    long v = strtol(text, &end, 10);
    if (!*text || *end || v < 1 || v > 65535) return false;
    *port = (int)v;
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    int port = 8888;
    std::string address = "127.0.0.1";
    colour = isatty(STDOUT_FILENO);
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool has_value = i + 1 < argc;
        if (a == "-h" || a == "--help") {
            fputs(USAGE, stdout);
            return 0;
        } else if (a == "--port" && has_value) {
            if (!parse_port(argv[++i], &port)) {
                fprintf(stderr, "orvdbg: --port: invalid value '%s'\n\n%s", argv[i], USAGE);
                return 2;
            }
        } else if (a == "--listen" && has_value) {
            address = argv[++i];
        } else if (a == "--color" || a == "--no-color") {
            colour = a == "--color";
        } else {
            fprintf(stderr, "orvdbg: %s %s\n\n%s", has_value || a[0] != '-' ? "unknown argument" : "missing value for",
                    a.c_str(), USAGE);
            return 2;
        }
    }
    interactive = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    server.on_output = print_text;
    server.on_note = print_note;
    if (!server.listen_on(address, port)) return 1;
    std::string history = history_path();
    if (interactive) {
        if (!history.empty()) read_history(history.c_str());
        rl_callback_handler_install(PROMPT, on_readline);
    }

    // Scripted input ends the session once the game it drove has gone.
    bool had_game = false;
    while (true) {
        had_game |= server.game_connected();
        if (input_done && server.queued() == 0 && (interactive || (had_game && !server.game_connected()))) break;
        pollfd fds[3] = {{server.listen_fd(), POLLIN, 0}, {server.game_fd(), POLLIN, 0},
                         {input_done ? -1 : STDIN_FILENO, POLLIN, 0}};
        int r = poll(fds, 3, server.wait_ms());
        if (r < 0) continue;
        if (fds[2].revents) read_input();
        server.step(fds[0].revents & POLLIN, fds[1].revents != 0);
    }
    if (interactive) {
        rl_callback_handler_remove();
        if (!history.empty()) write_history(history.c_str());
        fputc('\n', stdout);
    }
    return 0;
}
