#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Under a real window manager (openbox) the frame is added after the window
# is mapped: the main window and the history window must still end at their
# laid-out outer place and size, frame and caption bar included.
# Usage (under xvfb-run): xvfb_wm_geometry.sh TSC
set -u
tsc=$1

fail() {
  echo "FAIL: $*" >&2
  kill "${pid:-}" "${wm:-}" 2>/dev/null
  exit 1
}

# shellcheck source=../test_helpers.sh
source "$(dirname "$0")/../test_helpers.sh"

# Prints "x,y wxh" of the window's frame: the client's absolute place less
# the frame extents the window manager reports.
outer_geometry() {
  local info extents left right top bottom x y w h
  info=$(xwininfo -id "$1")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
  [ -n "$extents" ] || return 1
  IFS=, read -r left right top bottom <<<"$extents"
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  echo "$((x - left)),$((y - top)) $((w + left + right))x$((h + top + bottom))"
}

# Waits for the window's outer geometry to become $2.
expect_outer() {
  local got=""
  matches() { got=$(outer_geometry "$1") && [ "$got" = "$2" ]; }
  poll 20 matches "$1" "$2" || fail "$3: outer geometry '$got', expected '$2'"
}

start_openbox || fail "openbox did not start"

"$tsc" &
pid=$!
main=$(wait_window '^Thermally Stimulated Current Technique') || fail "main window not shown"
expect_outer "$main" "241,176 689x495" "main window"

# 表示 > 更新履歴等 opens the history window.
menu_item "$main" "first_window '^更新履歴$' >/dev/null" Right Down Down ||
  fail "history window not shown"
history=$(first_window '^更新履歴$')
expect_outer "$history" "278,253 571x331" "history window"

kill "$pid" "$wm" 2>/dev/null
wait "$pid" 2>/dev/null
echo "ok: outer geometry under a window manager"
