#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program and starts the window.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/deps.sh"
# shellcheck source=jobs.sh
source "$root/tools/jobs.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(tsc_jobs 1024)" --target tsc tsc-cli
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<MSG
No display found, so the window cannot open here.
  - On a desktop, run this command from a terminal of the desktop session.
  - Without a desktop, start it in a virtual X server:  xvfb-run -a $root/build/ui/tsc
  - Or compute headless with the command-line program:  $root/build/tools/tsc-cli --help
MSG
  exit 1
fi
exec "$root/build/ui/tsc"
