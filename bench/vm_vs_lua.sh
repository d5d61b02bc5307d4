#!/bin/sh
# The interpreter against Lua 5.4 on the same algorithms, and the
# scheduler's and instance pool's costs.
#
#   bench/vm_vs_lua.sh [BUILD_DIR] [ROUNDS]
#
# (a)-(d) run bench/vm/NAME.oasm under orvane and bench/lua/NAME.lua under
# lua5.4, alternating the two ROUNDS times (default 5), and print the best
# time of each and their ratio. (e) and (f) print nanoseconds per process
# slice and per create-and-destroy: the whole run's best time minus that of
# an empty program, divided by the count. Times are CPU times (user +
# system, 10 ms resolution) when GNU time is installed, else wall times. Use a Release build; ORVANE,
# ORVASM and LUA override the tools.
set -e
BUILD=${1:-build}
ROUNDS=${2:-5}
HERE=$(cd "$(dirname "$0")" && pwd)
ORVASM=${ORVASM:-$BUILD/bin/orvasm}
ORVANE=${ORVANE:-$BUILD/bin/orvane}
LUA=${LUA:-lua5.4}
for tool in "$ORVASM" "$ORVANE"; do
    [ -x "$tool" ] || { echo "missing $tool (build first)" >&2; exit 1; }
done
command -v "$LUA" >/dev/null || { echo "missing $LUA" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
for p in int_loop fib calls strings processes create_destroy empty; do
    mkdir -p "$WORK/$p"
    "$ORVASM" "$HERE/vm/$p.oasm" -o "$WORK/$p/main.dcb"
done

now() { date +%s%N; }
# Nanoseconds one run of the command takes: its CPU time (user + system)
# when GNU time is there (steadier on a busy machine), else wall time.
if [ -x /usr/bin/time ] && /usr/bin/time -f %U true >/dev/null 2>&1; then
    CLOCK="cpu"
    run_ns() {
        /usr/bin/time -f "%U %S" -o "$WORK/time" "$@" >/dev/null 2>&1
        awk '{ printf "%.0f", ($1 + $2) * 1e9 }' "$WORK/time"
    }
else
    CLOCK="wall"
    run_ns() {
        t0=$(now)
        "$@" >/dev/null 2>&1
        t1=$(now)
        echo $((t1 - t0))
    }
fi
min() { if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi; }

ms() { awk "BEGIN { printf \"%.0f\", $1 / 1e6 }"; }

best_vm_alone() {
    best=""
    i=0
    while [ $i -lt "$ROUNDS" ]; do
        best=$(min "$best" "$(run_ns "$ORVANE" --headless "$WORK/$1")")
        i=$((i + 1))
    done
    echo "$best"
}

base=$(best_vm_alone empty)
echo "($CLOCK time, best of $ROUNDS)"
printf "%-22s %10s %10s %8s %8s\n" "benchmark" "vm ms" "lua ms" "vm/lua" "target"
for entry in "int_loop:(a) integer loop:1.5" "fib:(b) fib(30):3" "calls:(c) 10M calls:3" "strings:(d) 1M strings:-"; do
    name=${entry%%:*}
    rest=${entry#*:}
    label=${rest%:*}
    target=${rest##*:}
    bv=""
    bl=""
    i=0
    while [ $i -lt "$ROUNDS" ]; do
        bv=$(min "$bv" "$(run_ns "$ORVANE" --headless "$WORK/$name")")
        bl=$(min "$bl" "$(run_ns "$LUA" "$HERE/lua/$name.lua")")
        i=$((i + 1))
    done
    ratio=$(awk "BEGIN { printf \"%.2f\", $bv / $bl }")
    printf "%-22s %10s %10s %8s %8s\n" "$label" "$(ms "$bv")" "$(ms "$bl")" "$ratio" "$target"
done

e=$(best_vm_alone processes)
f=$(best_vm_alone create_destroy)
echo "(start-up and exit of an empty program: $(ms "$base") ms, subtracted below)"
awk "BEGIN { printf \"(e) %.1f ns per process slice (10,000 processes x 1,000 frames; target < 100)\n\", ($e - $base) / 1e7 }"
awk "BEGIN { printf \"(f) %.1f ns per instance created and destroyed (1,000,000; target < 500)\n\", ($f - $base) / 1e6 }"
