#!/bin/bash
# SIGINT and SIGTERM end a running headless game through the normal exit
# path: status 130 / 143 and the file it was writing complete (the buffered
# lines reach the file; the default action would lose them or cut one).
# The run is recorded: the recording ends with a stop after the last whole
# frame, so it replays to its end with status 0.
# Usage: launcher_signals.sh ORVASM ORVANE SOURCE_DIR WORK_DIR
set -u
orvasm=$1 orvane=$2 src=$3 work=$4
fail() { echo "FAIL: $*"; [ -f "$work/log" ] && cat "$work/log"; exit 1; }

# Starts orvane with ARGS, waits for the game to say READY, sends the
# signal after PAUSE seconds and sets rc to the exit status.
signal_run() {
    local ready=$1 pause=$2
    shift 2
    "$orvane" "$@" >"$work/log" 2>&1 &
    local pid=$!
    for _ in $(seq 100); do grep -q "$ready" "$work/log" && break; sleep 0.05; done
    grep -q "$ready" "$work/log" || { kill -KILL $pid; fail "SIG$sig: the game did not start"; }
    sleep "$pause"
    kill -$sig $pid
    for _ in $(seq 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
    if kill -0 $pid 2>/dev/null; then kill -KILL $pid; fail "SIG$sig: the game did not stop within 10 s"; fi
    wait $pid
    rc=$?
}

for case in INT:130 TERM:143; do
    sig=${case%%:*} want=${case##*:}
    rm -rf "$work" && mkdir -p "$work"
    "$orvasm" "$src/stop_writer.oasm" -o "$work/main.dcb" || fail "assembling"
    signal_run writing 0.1 --headless --record "$work/run.replay" "$work"
    [ $rc -eq $want ] || fail "SIG$sig: exit status $rc, expected $want"
    # Every line is "a complete line\r\n", 17 bytes: a cut buffer shows.
    size=$(stat -c %s "$work/out.txt" 2>/dev/null || echo 0)
    [ "$size" -gt 0 ] && [ $((size % 17)) -eq 0 ] || fail "SIG$sig: out.txt has $size bytes, not whole lines"
    rm -f "$work/out.txt"
    tail -n 1 "$work/run.replay" | grep -q '^end [0-9]* stop$' || fail "SIG$sig: the recording does not end with a stop"
    timeout 60 "$orvane" --headless --replay "$work/run.replay" --replay-fast "$work" >"$work/log" 2>&1
    replayed=$?
    [ $replayed -eq 0 ] || fail "SIG$sig: replaying the recording: status $replayed"
    echo "SIG$sig: status $rc, $((size / 17)) lines, replayed"

    # A replay stopped by the signal (between frames: the game waits for
    # each frame's time) ends with the signal's status, not as a run that
    # departed from its recording.
    "$orvasm" "$src/paced_loop.oasm" -o "$work/main.dcb" || fail "assembling"
    printf 'orvane-replay 1\nend 1000000000 stop\n' > "$work/long.replay"
    signal_run running 0.2 --headless --replay "$work/long.replay" "$work"
    [ $rc -eq $want ] || fail "SIG$sig: replay stopped with status $rc, expected $want"
    grep -q "diverges" "$work/log" && fail "SIG$sig: the stopped replay is reported as departing"
    echo "SIG$sig: replay stopped with status $rc"
done
