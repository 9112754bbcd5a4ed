#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets of fuzz/ (fuzz/<name>_fuzz.cpp) in the clang
# sanitizer tree build-sanitize/ (which tools/test.sh also runs the tests
# in), runs each on its checked-in corpus (fuzz/corpus/<name>/, which keeps
# the reproducers of past findings), then fuzzes each. Fails on any finding,
# which is saved as build-sanitize/findings/<name>/crash-* and the like.
#
#   tools/fuzz.sh               the developer's campaign: each target for a
#                               time (FUZZ_SECONDS); the new inputs stay in
#                               build-sanitize/corpus/<name>/ and seed the
#                               next campaign, so each one goes further
#   tools/fuzz.sh --fixed       CI: each target for a fixed number of
#                               executions (FUZZ_RUNS) from a fixed seed
#                               (FUZZ_SEED), starting from the checked-in
#                               corpus alone, so every run of a build tries
#                               the same inputs (but cli_subcommands, whose
#                               runs read the clock: docs/testing.md)
#   tools/fuzz.sh --build-only  configure and build the tree (every target)
#
#   FUZZ_SECONDS  campaign: time per target (default 30)
#   FUZZ_RUNS     --fixed: executions per target, the corpus's first
#                 (default: each target's own count below)
#   FUZZ_SEED     --fixed: libFuzzer's seed (default 1)
#   FUZZ_JOBS     targets fuzzed at once (default: the cores, at most one
#                 per 2 GB of available memory, which each may take)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=jobs.sh
source "$root/tools/jobs.sh"
build="$root/build-sanitize"
mode="${1:-campaign}"
case "$mode" in
  campaign | --fixed | --build-only) ;;
  *)
    echo "usage: tools/fuzz.sh [--fixed | --build-only]" >&2
    exit 2
    ;;
esac
seconds="${FUZZ_SECONDS:-30}"
seed="${FUZZ_SEED:-1}"
jobs="${FUZZ_JOBS:-$(tsc_jobs 2048)}"

# --fixed: executions per target, chosen so that each takes 15 to 30 s of
# one core in the sanitizer tree (a slow target's execution is a whole
# calculation or fit, a fast one's a parse), about what 30 s of the campaign
# gave the slowest. A target not listed takes default_runs.
declare -A fixed_runs=(
  [analysis_curve_file]=800000
  [analysis_fit_options]=20000
  [analysis_saved_analysis]=500000
  [cli_calculator]=10000
  [cli_fit_fixed]=150000
  [cli_fit_values]=500000
  [cli_option_values]=1000000
  [cli_subcommands]=10000
  [cp932_round_trip]=250000
  [display_listing]=400000
  [number_from_text]=1500000
  [run]=80000
)
default_runs=100000

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTSC_SANITIZE=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DTSC_BUILD_UI=OFF -DTSC_BUILD_BENCH=OFF >/dev/null
if [ "$mode" = --build-only ]; then
  cmake --build "$build" -j"$(tsc_jobs 1024)"
  exit 0
fi
cmake --build "$build" -j"$(tsc_jobs 1024)" --target fuzz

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

# fuzz_one NAME LIMIT...: fuzzes NAME with the limit options given; new
# inputs go to the first corpus folder, $work_corpus/NAME.
fuzz_one() {
  local name="$1"
  shift
  local corpus="$root/fuzz/corpus/$name"
  mkdir -p "$work_corpus/$name" "$build/findings/$name"
  local seeds=()
  [ -d "$corpus" ] && seeds+=("$corpus")
  # shellcheck disable=SC2086  # $launcher is empty or "setarch ARCH -R"
  if $launcher "$build/fuzz/${name}_fuzz" "${options[@]}" "$@" -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name/" "$work_corpus/$name" "${seeds[@]}" \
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

# One line per target: the name and its limit options.
plan=()
launcher=""
if [ "$mode" = --fixed ]; then
  # Two things make libFuzzer's choices differ from run to run with the same
  # seed: the addresses of a randomised layout, which key its table of
  # recent comparisons (so setarch -R turns the randomisation off), and the
  # re-reading of its corpus folder every second, which runs what it finds
  # there when the clock says so (-reload=0). Without them each target
  # keeps the same inputs, byte for byte, on every run.
  options+=(-reload=0)
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    launcher="setarch $(uname -m) -R"
  elif [ "${CI:-}" = true ]; then
    echo "FAIL: setarch -R cannot turn off address randomisation here; the fuzz inputs would differ" >&2
    exit 1
  else
    echo "note: setarch -R cannot turn off address randomisation here; the fuzz inputs may differ" >&2
  fi
  # A fresh folder for the new inputs: what an earlier run found must not
  # change what this one tries.
  work_corpus="$build/fixed-corpus"
  rm -rf "$work_corpus"
  for name in "${targets[@]}"; do
    plan+=("$name -runs=${FUZZ_RUNS:-${fixed_runs[$name]:-$default_runs}} -seed=$seed")
  done
else
  work_corpus="$build/corpus"
  for name in "${targets[@]}"; do
    plan+=("$name -max_total_time=$seconds")
  done
fi
export -f fuzz_one
export root build work_corpus launcher
export FUZZ_OPTIONS="${options[*]}"

status=0
printf '%s\n' "${plan[@]}" |
  xargs -P "$jobs" -L 1 bash -c 'options=($FUZZ_OPTIONS); fuzz_one "$@"' _ || status=1
exit "$status"
