#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, with clang and the sanitizers) and
# runs each for a while.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target (default 600); TARGETs among picture, printer_art,
# charset, dos, script_options, batch_options, terminal_keys,
# terminal_answers (default: all). Each run starts from the seeds in
# fuzz/corpus/TARGET and keeps what it finds in build-fuzz/corpus/TARGET, so
# that the next run goes on from there; a crashing input is saved in
# build-fuzz/artifacts/. The last lines of each run give its executions
# (stat::number_of_executed_units) and coverage (cov:, ft:).
# FUZZ_JOBS=N runs N targets at a time (default 1); FUZZ_BUILD=DIR builds
# in DIR instead of build-fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(picture printer_art charset dos script_options batch_options terminal_keys terminal_answers)
fi
jobs=${FUZZ_JOBS:-1}
build=${FUZZ_BUILD:-build-fuzz}

# The preset fuzz of CMakePresets.json, in $build.
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-$(nproc)}" --target $(printf 'fuzz_%s ' "${targets[@]}")

mkdir -p "$build/artifacts"
run_target() {
  local target=$1
  local corpus=$build/corpus/$target
  mkdir -p "$corpus"
  local status=0
  # Leaks are checked by the sanitizer test build; here they would only stop
  # the run at the end.
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
    "$corpus" "fuzz/corpus/$target" >"$build/fuzz_$target.log" 2>&1 || status=$?
  # One write, so that targets run side by side do not mix their lines.
  local summary
  summary="== $target (exit status $status)"$'\n'
  summary+=$(grep -E "DONE +cov|stat::number_of_executed_units|stat::peak_rss_mb" \
    "$build/fuzz_$target.log" || true)
  if ((status != 0)); then
    summary+=$'\n'$(grep -E "ERROR|check failed|SUMMARY|Test unit written" \
      "$build/fuzz_$target.log" || true)
  fi
  printf '%s\n' "$summary"
  return $status
}

failed=0
pids=()
for target in "${targets[@]}"; do
  run_target "$target" &
  pids+=($!)
  if ((${#pids[@]} >= jobs)); then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit $failed
