#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets of fuzz/ (fuzz/<name>_fuzz.cpp) in the clang
# sanitizer tree build-sanitize/ (which tools/test.sh also runs the tests
# in), runs each on its checked-in corpus (fuzz/corpus/<name>/, which keeps
# the reproducers of past findings), then fuzzes each for a bounded time.
# Fails on any finding; new inputs go to build-sanitize/corpus/<name>/ and a
# finding is saved as build-sanitize/findings/<name>/crash-* and the like.
#   FUZZ_SECONDS  time per target (default 30)
#   FUZZ_JOBS     targets fuzzed at once (default: the number of cores, at most 2)
#   TSC_FUZZ_BUILD_ONLY=1  configure and build the tree (every target), no fuzzing
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-sanitize"
seconds="${FUZZ_SECONDS:-30}"
jobs="${FUZZ_JOBS:-$(($(nproc) < 2 ? $(nproc) : 2))}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTSC_SANITIZE=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DTSC_BUILD_UI=OFF -DTSC_BUILD_BENCH=OFF >/dev/null
if [ "${TSC_FUZZ_BUILD_ONLY:-0}" = 1 ]; then
  cmake --build "$build" -j"$(nproc)"
  exit 0
fi
cmake --build "$build" -j"$(nproc)" --target fuzz

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
options=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048)

targets=()
for source in "$root"/fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$source" _fuzz.cpp)")
done

# Every checked-in input, one run each.
for name in "${targets[@]}"; do
  corpus="$root/fuzz/corpus/$name"
  if [ -d "$corpus" ] && [ -n "$(ls -A "$corpus")" ]; then
    "$build/fuzz/${name}_fuzz" "${options[@]}" "$corpus"/* >"$build/$name.replay.log" 2>&1 || {
      cat "$build/$name.replay.log" >&2
      echo "FAIL: $name on its corpus" >&2
      exit 1
    }
  fi
done

fuzz_one() {
  local name="$1"
  local corpus="$root/fuzz/corpus/$name"
  mkdir -p "$build/corpus/$name" "$build/findings/$name"
  local seeds=()
  [ -d "$corpus" ] && seeds+=("$corpus")
  if "$build/fuzz/${name}_fuzz" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name/" "$build/corpus/$name" "${seeds[@]}" \
    >"$build/$name.log" 2>&1; then
    local done_line executed
    done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$build/$name.log" | tail -n 1)"
    executed="$(grep -E '^stat::number_of_executed_units' "$build/$name.log" | awk '{print $2}')"
    echo "$name: $executed executions; ${done_line#*DONE   }"
  else
    tail -n 60 "$build/$name.log" >&2
    echo "FAIL: $name found a fault; see $build/findings/$name/" >&2
    return 1
  fi
}
export -f fuzz_one
export root build seconds
export FUZZ_OPTIONS="${options[*]}"

status=0
printf '%s\n' "${targets[@]}" |
  xargs -P "$jobs" -I{} bash -c 'options=($FUZZ_OPTIONS); fuzz_one "$1"' _ {} || status=1
exit "$status"
