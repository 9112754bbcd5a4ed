#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything and runs every test: the Release tree build/ (the one
# the Debian package is made from, with the slow tests), then one clang tree
# build-sanitize/ with AddressSanitizer, UndefinedBehaviorSanitizer and
# libFuzzer's coverage hooks that runs the toolkit-free quick tests and the
# fuzz targets (a fixed number of inputs from a fixed seed: tools/fuzz.sh
# --fixed), then, as root, the package made from build/. ccache is used
# where installed. The same inputs every time: nothing here is timed.
#   TSC_TEST_JOBS  tests run at once (default: the cores, as memory allows)
#   TSC_JOBS       compile jobs (default: the cores, at most one per GB of
#                  available memory)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/deps.sh"
# shellcheck source=jobs.sh
source "$root/tools/jobs.sh"
jobs="$(tsc_jobs 1024)"
test_jobs="${TSC_TEST_JOBS:-$(tsc_jobs 512)}"

# Tests that share an X server hold a CTest resource lock, so -j is safe.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j"$jobs"
(cd "$root/build" && ctest --output-on-failure -j"$test_jobs")

# As root the file-permission cases skip themselves; run them again as an
# unprivileged user from a copy it can execute.
if [ "$(id -u)" -eq 0 ] && command -v runuser >/dev/null && id nobody >/dev/null 2>&1; then
  copy="$(mktemp -d)"
  cp "$root/build/tests/core_tests" "$copy/"
  chmod 755 "$copy" "$copy/core_tests"
  (cd "$copy" && TMPDIR=/tmp runuser -u nobody -- ./core_tests --gtest_filter='FileTest.*' --gtest_brief=1)
  rm -rf "$copy"
fi

# The sanitizer tree: tools/fuzz.sh configures and builds it (tests and fuzz
# targets), the tests run here (the slow ones only in build/: under the
# sanitizers they repeat the quick tests' paths six times slower), then the
# fuzz targets. Without clang it is built with g++ and has no fuzz targets.
if command -v clang++ >/dev/null; then
  bash "$root/tools/fuzz.sh" --build-only
else
  cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DTSC_SANITIZE=ON \
    -DTSC_BUILD_UI=OFF -DTSC_BUILD_BENCH=OFF >/dev/null
  cmake --build "$root/build-sanitize" -j"$jobs"
fi
(cd "$root/build-sanitize" &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure -j"$test_jobs" -LE slow)
if command -v clang++ >/dev/null; then
  bash "$root/tools/fuzz.sh" --fixed
fi

# The Debian package from build/: build, check, install, use, remove (needs
# root for apt-get).
bash "$root/tests/package/package_test.sh" "$root/build"
