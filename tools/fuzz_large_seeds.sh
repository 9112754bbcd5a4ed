#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The campaign's largest inputs, too large to keep in fuzz/corpus/ and too
# slow for tools/fuzz.sh's pass: made here, each run once through its fuzz
# target in the sanitizer tree (build-sanitize/, as tools/fuzz.sh builds it)
# with -max_len large enough for them. Fails when a target fails on one.
#   16 MiB and 64 MiB of "[" and 3 million result peaks (saved analyses,
#   bounded while parsing); a 16 MiB sawtooth "i i%7" of 1.8 M points (the
#   curve reader, and tsc-cli fit plain and with --peaks auto).
#   LARGE_SEEDS_DIR  where the inputs go (default build-sanitize/large_seeds)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-sanitize"
seeds="${LARGE_SEEDS_DIR:-$build/large_seeds}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTSC_SANITIZE=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DTSC_BUILD_UI=OFF -DTSC_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-3}" --target analysis_saved_analysis_fuzz \
  analysis_curve_file_fuzz cli_subcommands_fuzz

mkdir -p "$seeds"/{analysis_saved_analysis,analysis_curve_file,cli_subcommands}
python3 - "$seeds" <<'PY'
import sys
seeds = sys.argv[1]
def put(target, name, data):
    with open(f"{seeds}/{target}/{name}", "wb") as out:
        out.write(data)
put("analysis_saved_analysis", "brackets_16MiB", b"[" * (16 << 20))
put("analysis_saved_analysis", "brackets_64MiB", b"[" * (64 << 20))
peak = b'{"tmK": 400}'
put("analysis_saved_analysis", "result_peaks_3M",
    b'{"format": "tsc-analysis", "curve": {"path": "/a"}, "results": {"peaks": ['
    + b",".join([peak] * 3_000_000) + b"]}}")
# As many points "i i%7" as fit in 16 MiB, the reader's largest file.
lines, size, i = [], 0, 1
while True:
    line = f"{i} {i % 7}\n".encode()
    if size + len(line) > 16 * 1024 * 1024:
        break
    lines.append(line)
    size += len(line)
    i += 1
sawtooth = b"".join(lines)
put("analysis_curve_file", "sawtooth_16MiB", b"\0" + sawtooth)
put("cli_subcommands", "fit_sawtooth_16MiB", b"fit\n@1\0saw.txt\n" + sawtooth)
put("cli_subcommands", "fit_auto_sawtooth_16MiB", b"fit\n@1\n--peaks\nauto\0saw.txt\n" + sawtooth)
PY

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in analysis_saved_analysis analysis_curve_file cli_subcommands; do
  echo "== $target"
  "$build/fuzz/${target}_fuzz" -max_len=$((70 << 20)) -timeout=600 -rss_limit_mb=4096 \
    -malloc_limit_mb=4096 "$seeds/$target"/*
done
