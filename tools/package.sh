#!/usr/bin/env bash
# Builds the Debian package: installs the missing build packages, builds
# what the package installs in Release (build-release/), runs CPack and
# prints the path of the .deb as its last line.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-release"
bash "$root/tools/deps.sh" >&2

# cpack would build every target (the tests too) before installing; the
# installed files are built here instead.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTSC_BUILD_BENCH=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target tsc_installed_files >&2
rm -f "$build"/tsc-calculator_*.deb
(cd "$build" && cpack -G DEB >&2)
debs=("$build"/tsc-calculator_*.deb)
[ -f "${debs[0]}" ] || { echo "package.sh: cpack made no .deb" >&2; exit 1; }
echo "${debs[0]}"
