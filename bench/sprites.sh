#!/bin/sh
# Sprite benchmark: bench/sprites/sprites.oasm under the engine beside
# sprites_plain (the same SDL calls without the engine), at 1,000 and
# 10,000 sprites, on the offscreen software renderer and, when Xvfb is
# installed, on the OpenGL renderer of an Xvfb display.
#
#   bench/sprites.sh [BUILD_DIR] [ROUNDS]
#
# Each figure is pictures presented / whole-process wall time (start-up,
# window, the program's processes and exit included), the best of ROUNDS
# runs (default 5), the two programs alternating. CLOCK=cpu uses the
# process's CPU time instead (user + system, all threads; needs GNU time),
# steadier on a busy machine. Prints both frame rates and the ratio
# engine / plain. Use a Release build; ORVANE, ORVASM and PLAIN override the
# tools; SOFT_FRAMES and GL_FRAMES ("pictures at 1000, pictures at 10000")
# the run lengths; NO_GL=1 skips the OpenGL figures.
set -e
BUILD=${1:-build}
ROUNDS=${2:-5}
HERE=$(cd "$(dirname "$0")" && pwd)
ORVASM=${ORVASM:-$BUILD/bin/orvasm}
ORVANE=${ORVANE:-$BUILD/bin/orvane}
PLAIN=${PLAIN:-$BUILD/bin/sprites_plain}
SOFT_FRAMES=${SOFT_FRAMES:-"200 30"}
GL_FRAMES=${GL_FRAMES:-"300 60"}
for tool in "$ORVASM" "$ORVANE" "$PLAIN"; do
    [ -x "$tool" ] || { echo "missing $tool (build first)" >&2; exit 1; }
done

WORK=$(mktemp -d)
XVFB_PID=""
cleanup() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$WORK/game"
"$ORVASM" "$HERE/sprites/sprites.oasm" -o "$WORK/game/main.dcb"

now() { date +%s%N; }
if [ "${CLOCK:-wall}" = cpu ]; then
    [ -x /usr/bin/time ] || { echo "CLOCK=cpu needs GNU time (/usr/bin/time)" >&2; exit 1; }
    run_ns() {
        /usr/bin/time -f "%U %S" -o "$WORK/time" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
        awk '{ printf "%.0f", ($1 + $2) * 1e9 }' "$WORK/time"
    }
else
    run_ns() {
        t0=$(now)
        "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
        t1=$(now)
        echo $((t1 - t0))
    }
fi
min() { if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi; }
fps() { awk "BEGIN { printf \"%.1f\", $1 * 1e9 / $2 }"; }

# bench LABEL FRAMES N ENGINE_OPTIONS: one line of figures. Both programs
# present FRAMES pictures: the engine's first frame runs the frame hooks
# before the program's first slice (there is no video mode yet), so it
# gets one frame more.
bench() {
    label=$1 frames=$2 n=$3 opts=$4
    best_e="" best_p=""
    i=0
    while [ $i -lt "$ROUNDS" ]; do
        # shellcheck disable=SC2086
        best_e=$(min "$best_e" "$(run_ns "$ORVANE" $opts --frames $((frames + 1)) "$WORK/game" "$n")")
        best_p=$(min "$best_p" "$(run_ns "$PLAIN" "$n" "$frames")")
        i=$((i + 1))
    done
    fe=$(fps "$frames" "$best_e")
    fp=$(fps "$frames" "$best_p")
    printf "%-9s %6d sprites  %4d frames   engine %7s fps   plain %7s fps   ratio %s\n" \
        "$label" "$n" "$frames" "$fe" "$fp" "$(awk "BEGIN { printf \"%.3f\", $fe / $fp }")"
}

echo "whole-process figures (${CLOCK:-wall} time), best of $ROUNDS runs"
set -- $SOFT_FRAMES
(
    export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
    unset SDL_RENDER_DRIVER
    bench software "$1" 1000 --headless
    bench software "$2" 10000 --headless
)

if [ "${NO_GL:-0}" = 1 ]; then exit 0; fi
if ! command -v Xvfb >/dev/null; then
    echo "opengl: Xvfb not installed (apt-get install -y xvfb), figures skipped"
    exit 0
fi
display=""
for d in 91 92 93 94 95 96 97 98 99; do
    [ -e "/tmp/.X11-unix/X$d" ] || [ -e "/tmp/.X$d-lock" ] || { display=":$d"; break; }
done
[ -n "$display" ] || { echo "opengl: no free X display, figures skipped"; exit 0; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
sleep 2
set -- $GL_FRAMES
(
    export DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=opengl SDL_AUDIODRIVER=dummy
    bench opengl "$1" 1000 ""
    bench opengl "$2" 10000 ""
)
