#!/bin/sh
# Drawing, path finding and start-up beside their peers, ratios printed:
#
#   bench/draw_vs_peers.sh [BUILD_DIR] [ROUNDS]      (default build, 3)
#
# 1. The sprite scene (bench/sprites/sprites.oasm: 10,000 32 x 32 ARGB
#    sprites, half of them turned and scaled, alpha) in the engine, in
#    sprites_plain (the same SDL draws without the engine) and in LOVE
#    (bench/love, Debian's `love`, when installed), headless (SDL's offscreen
#    driver; GL through EGL) and on an Xvfb display (when Xvfb is installed).
#    Milliseconds per frame = (whole-process time of F2 frames - of F1
#    frames) / (F2 - F1), so start-up and exit cancel out; the median of
#    ROUNDS alternating runs.
#    Beside it the text scene (bench/text/text.oasm: 30 lines of 57 letters
#    of the system font, 1,710 glyphs a frame) on the same renderers, which
#    shows what shared glyph textures give (compare with BEFORE).
# 2. Software blits (bench_blit) beside pixman (bench_pixman, built when
#    pixman-1 is found): unscaled, 150 %, turned 30 degrees.
# 3. PATH_FIND beside a plain binary-heap A* (bench_path).
# 4. Start-up: a headless hello, 1 frame, beside `lua5.4 -e 'print(1)'`.
#
# BEFORE=OTHER_BUILD_DIR adds that build's engine to the sprite and start-up
# rows (a checkout from before a change, measured in the same run). Use an
# optimised build; the machine may be busy: compare ratios, not figures from
# different runs.
set -e
BUILD=${1:-build}
ROUNDS=${2:-3}
HERE=$(cd "$(dirname "$0")" && pwd)
BIN=$BUILD/bin
N=10000
for tool in orvasm orvane sprites_plain bench_blit bench_path; do
    [ -x "$BIN/$tool" ] || { echo "missing $BIN/$tool (build first)" >&2; exit 1; }
done
WORK=$(mktemp -d)
XVFB_PID=""
cleanup() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$WORK/sprites" "$WORK/text" "$WORK/hello"
"$BIN/orvasm" "$HERE/sprites/sprites.oasm" -o "$WORK/sprites/main.dcb"
"$BIN/orvasm" "$HERE/text/text.oasm" -o "$WORK/text/main.dcb"
"$BIN/orvasm" "$HERE/../examples/hello/hello.oasm" -o "$WORK/hello/main.dcb"

now() { date +%s%N; }
# Nanoseconds one run of the command takes.
run_ns() {
    t0=$(now)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    echo $(($(now) - t0))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# frame_ms F1 F2 CMD...: CMD is run with "@FRAMES@" replaced by the frame
# count; prints milliseconds per frame (median over ROUNDS).
frame_ms() {
    f1=$1 f2=$2
    shift 2
    : >"$WORK/samples"
    i=0
    while [ $i -lt "$ROUNDS" ]; do
        a=$(run_ns $(echo "$@" | sed "s/@FRAMES@/$f1/g"))
        b=$(run_ns $(echo "$@" | sed "s/@FRAMES@/$f2/g"))
        echo "$(( (b - a) / (f2 - f1) ))" >>"$WORK/samples"
        i=$((i + 1))
    done
    median <"$WORK/samples" | awk '{ printf "%.1f", $1 / 1e6 }'
}

row() { printf "  %-44s %8s ms/frame%s\n" "$1" "$2" "$3"; }
ratio() { awk "BEGIN { printf \"   (%.2fx %s)\", $1 / $2, \"$3\" }"; }


sprites_section() {
    label=$1 f1=$2 f2=$3 gl_opts=$4
    echo "$label, $N sprites:"
    plain_gl=$(SDL_RENDER_DRIVER=opengl frame_ms "$f1" "$f2" "$BIN/sprites_plain" $N @FRAMES@)
    row "minimal SDL program, opengl" "$plain_gl"
    if [ "$label" = x11 ]; then
        plain_es=$(SDL_RENDER_DRIVER=opengles2 frame_ms "$f1" "$f2" "$BIN/sprites_plain" $N @FRAMES@)
        row "minimal SDL program, opengles2" "$plain_es"
    fi
    love_ms=""
    if command -v love >/dev/null; then
        love_ms=$(frame_ms "$f1" "$f2" love "$HERE/love" $N @FRAMES@)
        row "LOVE" "$love_ms"
    fi
    e=$(frame_ms "$f1" "$f2" "$BIN/orvane" $gl_opts --frames @FRAMES@ "$WORK/sprites" $N)
    row "engine ($gl_opts)" "$e" "$(ratio "$e" "$plain_gl" "plain opengl")$([ -n "$love_ms" ] && ratio "$e" "$love_ms" LOVE)"
    if [ -n "$BEFORE" ]; then
        b=$([ -n "$before_env" ] && export "$before_env"; frame_ms "$f1" "$f2" "$BEFORE/bin/orvane" $before_opts --frames @FRAMES@ "$WORK/sprites" $N)
        row "engine before ($before_label)" "$b" "$(ratio "$b" "$plain_gl" "plain opengl")$([ -n "$love_ms" ] && ratio "$b" "$love_ms" LOVE)"
    fi
    t=$(frame_ms "$f1" "$f2" "$BIN/orvane" $gl_opts --frames @FRAMES@ "$WORK/text")
    row "text scene, engine ($gl_opts)" "$t"
    if [ -n "$BEFORE" ]; then
        tb=$(frame_ms "$f1" "$f2" "$BEFORE/bin/orvane" $gl_opts --frames @FRAMES@ "$WORK/text")
        row "text scene, engine before ($gl_opts)" "$tb" "$(ratio "$tb" "$t" "the time after")"
    fi
}

echo "== sprites (median of $ROUNDS rounds; smaller is faster; ratio > 1: slower than the peer)"
(
    export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
    unset DISPLAY
    s=$(frame_ms 2 6 "$BIN/orvane" --headless --frames @FRAMES@ "$WORK/sprites" $N)
    row "headless engine, software renderer (default)" "$s"
    before_opts=--headless before_env=SDL_HINT_RENDER_DRIVER=opengl before_label="GL hint set by hand"
    sprites_section headless 5 45 "--headless --renderer opengl"
)
if command -v Xvfb >/dev/null; then
    display=""
    for d in 91 92 93 94 96 97 98 99; do
        [ -e "/tmp/.X11-unix/X$d" ] || [ -e "/tmp/.X$d-lock" ] || { display=":$d"; break; }
    done
    if [ -n "$display" ]; then
        Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        sleep 2
        (
            export DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
            before_opts="" before_env="" before_label="its default renderer"
            sprites_section x11 5 45 "--renderer auto"
        )
    fi
else
    echo "x11: Xvfb not installed (apt-get install -y xvfb), skipped"
fi

echo "== software blits (engine time / pixman time; < 1: faster than pixman)"
for mode in plain scaled rotated; do
    e=$("$BIN/bench_blit" $mode 300000 | awk '{ print $(NF - 1) }')
    if [ -x "$BIN/bench_pixman" ]; then
        p=$("$BIN/bench_pixman" $mode 300000 | awk '{ print $(NF - 1) }')
        printf "  %-8s engine %9.0f blits/s   pixman %9.0f blits/s   ratio %.2f\n" $mode "$e" "$p" "$(awk "BEGIN { print $p / $e }")"
    else
        printf "  %-8s engine %9.0f blits/s   (pixman-1 not found at configure time)\n" $mode "$e"
    fi
done

echo "== path finding"
"$BIN/bench_path" 11 | sed 's/^/  /'

echo "== start-up (headless hello, 1 frame; median of 11 runs)"
startup() {
    : >"$WORK/samples"
    i=0
    while [ $i -lt 11 ]; do run_ns "$@" >>"$WORK/samples"; i=$((i + 1)); done
    median <"$WORK/samples" | awk '{ printf "%.1f", $1 / 1e6 }'
}
lua_ms=""
command -v lua5.4 >/dev/null && lua_ms=$(startup lua5.4 -e 'print(1)')
e=$(startup "$BIN/orvane" --headless --frames 1 "$WORK/hello")
printf "  engine %s ms%s\n" "$e" "$([ -n "$lua_ms" ] && echo "   lua5.4 -e 'print(1)' $lua_ms ms   ratio $(awk "BEGIN { printf \"%.1f\", $e / $lua_ms }")")"
if [ -n "$BEFORE" ]; then
    b=$(startup "$BEFORE/bin/orvane" --headless --frames 1 "$WORK/hello")
    printf "  engine before %s ms\n" "$b"
fi
