#!/usr/bin/env bash
# Runs every fuzz target of the sanitizer build (scripts/test_sanitize.sh
# builds it) for a bounded time on a copy of its corpus, two at a time.
# Usage: scripts/fuzz.sh [SECONDS]   (default 60 per target)
# A crash leaves its input as fuzz-out/<target>/crash-*: add it to the
# target's corpus (it then replays in the normal suite) and fix the fault.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$ROOT/scripts/sanitize_env.sh"
SECONDS_EACH="${1:-60}"
# A fixed seed by default, so that a run explores the inputs an earlier run
# on this code explored; FUZZ_SEED=N (0: a new one each run) looks elsewhere.
SEED="${FUZZ_SEED:-1}"
ASAN_BUILD="${ORV_ASAN_BUILD_DIR:-$ROOT/build-asan}"
OUT="$ROOT/fuzz-out"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# Complete allocation stacks, so that leak reports name every frame and the
# suppressions (scripts/lsan.supp) can tell a system library's leak from ours.
export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
# target:corpus folder (under tests/fuzz)
TARGETS=(dcb_fuzz:corpus asset_fuzz:asset_corpus font_fuzz:font_corpus sound_fuzz:sound_corpus
  debug_fuzz:debug_corpus lang_fuzz:lang_corpus)

run_target() {
  local name="${1%%:*}" corpus="$ROOT/tests/fuzz/${1#*:}"
  local work="$OUT/$name"
  rm -rf "$work" && mkdir -p "$work/corpus"
  cp -r "$corpus"/. "$work/corpus/"
  if "$ASAN_BUILD/bin/$name" -max_total_time="$SECONDS_EACH" -seed="$SEED" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" >"$work/log" 2>&1; then
    echo "$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$') runs, no crash"
  else
    echo "$name: FAILED (inputs in $work, log follows)"
    tail -60 "$work/log"
    return 1
  fi
}

failed=0
for ((i = 0; i < ${#TARGETS[@]}; i += 2)); do
  pids=()
  for t in "${TARGETS[@]:i:2}"; do run_target "$t" & pids+=($!); done
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
done
exit $failed
