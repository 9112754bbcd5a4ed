#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under a real X server (run me with xvfb-run):
# it shows the main window at its place and size and nothing else, a
# failing command shows the exception box captioned by the title rule,
# and closing the main window - also while the history window is open -
# ends the process with exit code 0.
# Usage: xvfb_e2e.sh TSC CLOSE_X_WINDOW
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
source "$(dirname "$0")/../test_helpers.sh"

visible_names() {
  xdotool search --onlyvisible --name '.' 2>/dev/null | while read -r id; do
    xdotool getwindowname "$id"
  done
}

box_shown() { first_window '^tsc$' >/dev/null; }
box_gone() { ! box_shown; }
history_shown() { [ "$(visible_names | wc -l)" -ge 2 ]; }

run_once() {
  local mode=$1
  "$tsc" &
  pid=$!
  main=$(wait_window "$caption") || fail "main window not shown"

  local geometry
  geometry=$(xdotool getwindowgeometry "$main")
  # No window manager here, so no frame: the window has the outer size.
  grep -q 'Position: 241,176' <<<"$geometry" || fail "position: $geometry"
  grep -q 'Geometry: 689x495' <<<"$geometry" || fail "size: $geometry"
  [ "$(visible_names | wc -l)" -eq 1 ] || fail "more than the main window shown: $(visible_names)"

  if [ "$mode" = exception ]; then
    # 実行 > 計算実行 with empty fields: the exception box, captioned with
    # the title made from the executable's name "tsc".
    menu_item "$main" box_shown Right Right Down ||
      fail "no exception box captioned tsc: $(visible_names)"
    for _ in 1 2 3; do
      xdotool windowfocus --sync "$(first_window '^tsc$')" >/dev/null 2>&1
      xdotool key Return
      poll 10 box_gone && break
    done
    box_gone || fail "box stays open"
  else
    # 表示 > 更新履歴等: the history window comes up beside the main window.
    menu_item "$main" history_shown Right Down Down || fail "history window not shown"
  fi

  "$close_window" "$main" || fail "could not send the close request"
  wait_gone "$pid" || fail "process still running after the main window closed"
  # The process is this shell's child, so wait gives its exit code.
  wait "$pid"
  local code=$?
  [ "$code" -eq 0 ] || fail "exit code $code"
  pid=
  echo "ok: $mode, exit code 0"
}

run_once exception
run_once history
