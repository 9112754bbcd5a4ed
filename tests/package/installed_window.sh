#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed window under a real X server (run me with xvfb-run): it
# shows the main window with the installed icon at every size, and
# closing it ends the process with exit code 0.
# Usage: installed_window.sh TSC CLOSE_X_WINDOW
set -u
tsc=$1
close_window=$2
caption='^Thermally Stimulated Current Technique \( TSC法 \) $'

fail() {
  echo "FAIL: $*" >&2
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  exit 1
}

# shellcheck source=../test_helpers.sh
source "$(dirname "$0")/test_helpers.sh"

"$tsc" &
pid=$!
main=$(wait_window "$caption") || fail "main window not shown"

# xprop names each size of the icon in a line "Icon (W x H):"; -len lets it
# read past the first sizes.
icons=$(xprop -len 4000000 -id "$main" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)')
for size in 48 64 128 256; do
  grep -q "Icon ($size x $size)" <<<"$icons" || fail "no ${size}x$size icon, only: $icons"
done
xprop -id "$main" WM_CLASS | grep -q '"tsc"' || fail "WM_CLASS: $(xprop -id "$main" WM_CLASS)"

"$close_window" "$main" || fail "could not send the close request"
wait_gone "$pid" || fail "still running after the main window closed"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
echo "ok: installed window shown with its icon, closed with exit code 0"
