#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan (clang, into build-asan/,
# the fuzz targets included) and runs the whole test suite on it. Any report
# fails the run: a leak, a misaligned access, any undefined behaviour.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$ROOT/scripts/sanitize_env.sh"
install_packages "${SANITIZE_PACKAGES[@]}"
ASAN_BUILD="${ORV_ASAN_BUILD_DIR:-$ROOT/build-asan}"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ASAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORV_SANITIZE=ON -DORV_FUZZ=ON -DORV_BENCH=OFF
cmake --build "$ASAN_BUILD" -j "$(nproc)"
cd "$ASAN_BUILD"
# Tests that open OpenGL through Mesa run with its drivers kept loaded; tests
# that race a thread, a timer or a real-time sound device against the wall
# clock run alone, after the others (the sanitizers slow everything down
# several times, and a test beside them on a small machine starves these).
GL_TESTS='^RenderGl\.'
TIMED_TESTS='^(e2e_video_skip|e2e_lib_time_timers|video_sound_tone)$'
status=0
ctest --output-on-failure -j "$(nproc)" -E "$GL_TESTS|$TIMED_TESTS" "$@" || status=1
LD_PRELOAD="$ORV_MESA_KEEP" ctest --output-on-failure -j "$(nproc)" -R "$GL_TESTS" "$@" || status=1
ctest --output-on-failure -R "$TIMED_TESTS" "$@" || status=1
exit $status
