#!/bin/bash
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

# shellcheck source=x11_wait.sh
source "$(dirname "$0")/x11_wait.sh"

visible_names() {
  xdotool search --onlyvisible --name '.' 2>/dev/null | while read -r id; do
    xdotool getwindowname "$id"
  done
}

# Menu keys: Alt opens the menu bar, arrows walk it, Return triggers.
# Escapes first close whatever an earlier, too early attempt left open.
menu_keys() {
  xdotool windowfocus --sync "$main" 2>/dev/null
  sleep 0.2
  xdotool key Escape Escape
  sleep 0.1
  xdotool key alt
  sleep 0.2
  xdotool key "$@"
  sleep 0.2
  xdotool key Return
}

# Waits up to 10 s for the process to end.
wait_gone() {
  for _ in $(seq 1 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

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
    local tries=0
    until [ $tries -eq 3 ]; do
      menu_keys Right Right Down
      wait_window '^tsc$' 50 >/dev/null && break
      tries=$((tries + 1))
    done
    [ $tries -lt 3 ] || fail "no exception box captioned tsc: $(visible_names)"
    sleep 0.2
    xdotool key Return
    for _ in $(seq 1 50); do
      [ -z "$(xdotool search --onlyvisible --name '^tsc$' 2>/dev/null)" ] && break
      sleep 0.1
    done
    [ -z "$(xdotool search --onlyvisible --name '^tsc$' 2>/dev/null)" ] || fail "box stays open"
  else
    # 表示 > 更新履歴等: the history window comes up beside the main window.
    local tries=0
    until [ $tries -eq 3 ]; do
      menu_keys Right Down Down
      for _ in $(seq 1 50); do
        [ "$(visible_names | wc -l)" -ge 2 ] && break 2
        sleep 0.1
      done
      tries=$((tries + 1))
    done
    [ $tries -lt 3 ] || fail "history window not shown"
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
