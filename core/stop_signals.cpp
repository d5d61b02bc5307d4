// SIGINT and SIGTERM end the run the way the program's own end does (see
// orvex.h): the first one asks the scheduler to stop after the running
// slice; a second one, for a program stuck inside a slice, takes the
// signal's default action.
#include <csignal>

#include "core/instance.h"
#include "core/orvex.h"

namespace {

volatile sig_atomic_t stop_requested;

void on_stop_signal(int sig) {
    if (stop_requested) {
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    stop_requested = 1;
    if (!must_exit) {   // a program already ending keeps its own status
        exit_value = 128 + sig;
        must_exit = 1;
    }
}

}  // namespace

void orvex_catch_stop_signals(void) {
    struct sigaction sa = {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool orvex_stop_signalled(void) { return stop_requested != 0; }
