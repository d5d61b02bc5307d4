#!/bin/bash
# The interpreter beside Lua 5.4 on the same programs, and the scheduler's
# and instance pool's costs.
#
#   bench/interp_vs_lua.sh [BUILD_DIR] [ROUNDS]
#
# Each program bench/vm/NAME.oasm runs in two images: a bare one (only the
# modules it imports) and a game-like one that also imports the graphics
# modules (their create and destroy hooks then run for every instance).
# bench/lua/NAME.lua is the same program for lua5.4. @N@ in the assembly
# and the Lua script's first argument are the program's size.
#
# 1. Every program's three forms run once at full size and must print the
#    same result (a wrong result never passes as a fast one).
# 2. CPU times (user + system), the three forms alternating ROUNDS times
#    (default 5): medians and the ratios to Lua.
# 3. Instructions per iteration under callgrind (repeatable on a busy
#    machine): the instruction count at a small size minus that at size 0,
#    divided by the iterations.
# Then nanoseconds per process slice (10,000 and 65,535 processes; the
# spawning cost measured with 0 frames is subtracted) and per instance
# created and destroyed (bare image). Use an optimised build; ORVANE, ORVASM, LUA
# override the tools; NO_CALLGRIND=1 skips step 3.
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
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (GNU time)" >&2; exit 1; }

# name : full size : callgrind size : iterations per unit of size : what an iteration is
PROGRAMS="
int_loop:1250:1:40000:loop_turn
fib:30:1:635621:call
calls:20000000:100000:1:call
strings:2000000:100000:1:round
sieve:15:1:1000000:element
structs:5000:20:1000:point_moved
text:1000:50:1000:piece
"
GRAPHICS_IMPORTS=".import mod_video\n.import mod_map\n.import mod_grproc"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# image DIR SRC SIZE [graphics]: assembles SRC with @N@ = SIZE into DIR/main.dcb.
image() {
    mkdir -p "$1"
    if [ -n "$4" ]; then
        sed -e "s/@N@/$3/g" -e "0,/^\.import/s//$GRAPHICS_IMPORTS\n.import/" "$2" > "$1/main.oasm"
    else
        sed -e "s/@N@/$3/g" "$2" > "$1/main.oasm"
    fi
    "$ORVASM" "$1/main.oasm" -o "$1/main.dcb"
}
vm_out() { "$ORVANE" --headless "$1" 2>&1 | tail -n 1 | sed 's/^INFO: //'; }

cpu_ns() {
    /usr/bin/time -f "%U %S" -o "$WORK/time" "$@" >/dev/null 2>&1
    awk '{ printf "%.0f", ($1 + $2) * 1e9 }' "$WORK/time"
}
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ms() { awk "BEGIN { printf \"%.0f\", $1 / 1e6 }"; }
ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }
instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

echo "== results"
for row in $PROGRAMS; do
    IFS=: read -r name size csize unit what <<< "$row"
    image "$WORK/$name/bare" "$HERE/vm/$name.oasm" "$size"
    image "$WORK/$name/gfx" "$HERE/vm/$name.oasm" "$size" graphics
    b=$(vm_out "$WORK/$name/bare")
    g=$(vm_out "$WORK/$name/gfx")
    l=$("$LUA" "$HERE/lua/$name.lua" "$size")
    if [ "$b" != "$l" ] || [ "$g" != "$l" ]; then
        echo "$name: results differ: bare '$b', graphics '$g', lua '$l'" >&2
        exit 1
    fi
    printf "%-10s %s\n" "$name" "$l"
done

echo
echo "== CPU time, median of $ROUNDS alternating runs"
printf "%-10s %9s %9s %9s %11s %11s\n" program "bare ms" "gfx ms" "lua ms" "bare/lua" "gfx/lua"
for row in $PROGRAMS; do
    IFS=: read -r name size csize unit what <<< "$row"
    tb="" tg="" tl=""
    for _ in $(seq "$ROUNDS"); do
        tb="$tb $(cpu_ns "$ORVANE" --headless "$WORK/$name/bare")"
        tg="$tg $(cpu_ns "$ORVANE" --headless "$WORK/$name/gfx")"
        tl="$tl $(cpu_ns "$LUA" "$HERE/lua/$name.lua" "$size")"
    done
    mb=$(echo "$tb" | median) mg=$(echo "$tg" | median) ml=$(echo "$tl" | median)
    printf "%-10s %9s %9s %9s %10s× %10s×\n" "$name" "$(ms "$mb")" "$(ms "$mg")" "$(ms "$ml")" \
        "$(ratio "$mb" "$ml")" "$(ratio "$mg" "$ml")"
done

if [ -z "$NO_CALLGRIND" ] && command -v valgrind >/dev/null; then
    echo
    echo "== instructions per iteration (callgrind)"
    printf "%-10s %-12s %9s %9s %9s %11s %11s\n" program iteration bare gfx lua "bare/lua" "gfx/lua"
    for row in $PROGRAMS; do
        IFS=: read -r name size csize unit what <<< "$row"
        for form in bare gfx; do
            image "$WORK/$name/c0$form" "$HERE/vm/$name.oasm" 0 ${form#bare}
            image "$WORK/$name/c1$form" "$HERE/vm/$name.oasm" "$csize" ${form#bare}
        done
        iters=$((csize * unit))
        per() { awk "BEGIN { printf \"%.0f\", ($2 - $1) / $iters }"; }
        ib=$(per "$(instructions "$ORVANE" --headless "$WORK/$name/c0bare")" \
                 "$(instructions "$ORVANE" --headless "$WORK/$name/c1bare")")
        ig=$(per "$(instructions "$ORVANE" --headless "$WORK/$name/c0gfx")" \
                 "$(instructions "$ORVANE" --headless "$WORK/$name/c1gfx")")
        il=$(per "$(instructions "$LUA" "$HERE/lua/$name.lua" 0)" \
                 "$(instructions "$LUA" "$HERE/lua/$name.lua" "$csize")")
        printf "%-10s %-12s %9s %9s %9s %10s× %10s×\n" "$name" "$what" "$ib" "$ig" "$il" \
            "$(ratio "$ib" "$il")" "$(ratio "$ig" "$il")"
    done
fi

echo
echo "== scheduler and instance pool (bare image, CPU time, median of $ROUNDS)"
# scheduler DIR WORKERS FRAMES: the processes benchmark at that size.
scheduler() { sed "s/@F@/$3/g" "$HERE/vm/processes.oasm" > "$WORK/processes.oasm"; image "$WORK/$1" "$WORK/processes.oasm" "$2"; }
scheduler slices_10k 10000 1000
scheduler slices_10k_0 10000 0
scheduler slices_max 65535 150
scheduler slices_max_0 65535 0
for p in create_destroy empty; do image "$WORK/$p" "$HERE/vm/$p.oasm" 0; done
best() { t=""; for _ in $(seq "$ROUNDS"); do t="$t $(cpu_ns "$ORVANE" --headless "$WORK/$1")"; done; echo "$t" | median; }
base=$(best empty)
per_slice() { awk "BEGIN { printf \"%.1f\", ($(best "$1") - $(best "$1_0")) / ($2 * ($3 - 1)) }"; }
echo "$(per_slice slices_10k 10000 1000) ns per process slice with 10,000 processes (1,000 frames; target < 100)"
echo "$(per_slice slices_max 65535 150) ns per process slice with 65,535 processes, the most beside MAIN (150 frames; target < 100)"
f=$(best create_destroy)
echo "(start-up and exit of an empty program: $(ms "$base") ms, subtracted below)"
awk "BEGIN { printf \"%.1f ns per instance created and destroyed (1,000,000)\n\", ($f - $base) / 1e6 }"
