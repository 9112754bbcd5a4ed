#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the main build folder (build/, or $1):
# installs the missing build packages, configures it for Release where it is
# not configured yet, builds what the package installs, runs CPack (which
# installs stripped, as `cmake --install --strip` does) and prints the path
# of the .deb as its last line.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
bash "$root/tools/deps.sh" >&2
# shellcheck source=jobs.sh
source "$root/tools/jobs.sh"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
type=()
[ -f "$build/CMakeCache.txt" ] || type=(-DCMAKE_BUILD_TYPE=Release)
# cpack would build every target (the tests too) before installing; the
# installed files are built here instead.
cmake -S "$root" -B "$build" "${type[@]}" "${launcher[@]}" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt"; then
  echo "package.sh: note: $build is not a Release build; the package has its flags" >&2
fi
cmake --build "$build" -j"$(tsc_jobs 1024)" --target tsc_installed_files >&2
rm -f "$build"/tsc-calculator_*.deb
(cd "$build" && cpack -G DEB >&2)
debs=("$build"/tsc-calculator_*.deb)
[ -f "${debs[0]}" ] || { echo "package.sh: cpack made no .deb" >&2; exit 1; }
echo "${debs[0]}"
