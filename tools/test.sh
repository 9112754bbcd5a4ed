#!/usr/bin/env bash
# Builds everything and runs every test, then the core again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
bash "$root/tools/deps.sh"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$jobs"
(cd "$root/build" && ctest --output-on-failure -j"$jobs")

# As root the file-permission cases skip themselves; run them again as an
# unprivileged user from a copy it can execute.
if [ "$(id -u)" -eq 0 ] && command -v runuser >/dev/null && id nobody >/dev/null 2>&1; then
  copy="$(mktemp -d)"
  cp "$root/build/tests/core_tests" "$copy/"
  chmod 755 "$copy" "$copy/core_tests"
  (cd "$copy" && TMPDIR=/tmp runuser -u nobody -- ./core_tests --gtest_filter='FileTest.*' --gtest_brief=1)
  rm -rf "$copy"
fi

cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DTSC_SANITIZE=ON \
  -DTSC_BUILD_UI=OFF -DTSC_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-sanitize" -j"$jobs"
(cd "$root/build-sanitize" &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure -j"$jobs")

# Fuzz targets (libFuzzer needs clang): each on its corpus, then for a bounded time.
if command -v clang++ >/dev/null && [ -f "$root/tools/fuzz.sh" ]; then
  bash "$root/tools/fuzz.sh"
fi

# The Debian package: build, install, use, remove (needs root for apt-get).
if [ -f "$root/tests/package/package_test.sh" ]; then
  bash "$root/tests/package/package_test.sh"
fi
