#!/bin/bash
# orvdbg drives the debug console of a running headless game: the replay
# opens the console (Left Alt + C) at frame 3; the script lists the
# processes, reads variables, an array element and a structure member (and
# the errors for an index and a member that do not exist), starts a second
# WORKER, sets a breakpoint on WORKER and lets the game go on; the game pauses at WORKER's next slice, so at frame 8 the console
# opens on a game whose STEPS are still 3 (MAIN ran no further); the breakpoint is deleted
# and the game runs to its end.
# Usage: orvdbg_session.sh ORVASM ORVANE ORVDBG SOURCE_DIR WORK_DIR
set -u
orvasm=$1 orvane=$2 orvdbg=$3 src=$4 work=$5
port=18123
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; echo "--- orvdbg"; cat "$work/dbg.out"; echo "--- game"; cat "$work/game.log"; exit 1; }

"$orvasm" -g "$src/debug_game.oasm" -o "$work/main.dcb" || fail "assembling"
printf '%s\n' INSTANCES SCORE STEPS MAIN.ID "TABLE[2]" SPOT.Y "TABLE[9]" SPOT.Z "RUN WORKER" "BREAK WORKER" GO \
    STEPS INSTANCES "DELETE WORKER" GO > "$work/commands"
"$orvdbg" --port $port < "$work/commands" > "$work/dbg.out" 2>&1 &
dbg=$!
for _ in $(seq 100); do grep -q listening "$work/dbg.out" && break; sleep 0.05; done
ORVANE_DEBUG_PORT=$port timeout 60 "$orvane" --headless --trace 0 --replay "$src/debug_replay.txt" --replay-fast \
    "$work" > "$work/game.log" 2>&1
rc=$?
for _ in $(seq 100); do kill -0 $dbg 2>/dev/null || break; sleep 0.05; done
kill $dbg 2>/dev/null && fail "orvdbg did not end after the game"
[ $rc -eq 0 ] || fail "game exit status $rc"
grep -q "main done" "$work/game.log" || fail "the game did not run to its end"

# The server's output, in this order (colour sequences removed off a terminal).
expected=(
    "orvdbg: listening on 127.0.0.1:$port"
    "orvdbg: game connected from 127.0.0.1"
    "orvdbg: console open"
    "INSTANCES TREE"
    " MAIN           65536"
    "   WORKER         65537"
    "= 42"
    "= 3"
    "= 65536"
    "= 30"
    "= 7"
    "Index (9) out of bounds"
    "Z is not a member"
    "Process WORKER is executed"
    "OK"
    "orvdbg: the game runs on"
    "orvdbg: console open"
    "= 3"
    "INSTANCES TREE"
    " WORKER         65538"
    " MAIN           65536"
    "   WORKER         65537"
    "OK"
    "orvdbg: the game runs on"
    "orvdbg: game disconnected"
)
line=0
mapfile -t out < "$work/dbg.out"
for want in "${expected[@]}"; do
    while [ $line -lt ${#out[@]} ] && [[ "${out[$line]}" != "$want"* ]]; do line=$((line + 1)); done
    [ $line -lt ${#out[@]} ] || fail "expected (in order): '$want'"
    line=$((line + 1))
done
grep -q $'\033' "$work/dbg.out" && fail "colour sequences in the output of a pipe"
echo "orvdbg session ok"
