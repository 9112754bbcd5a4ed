# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shared by the shell tests (sourced): counted checks, polling, and the X
# server helpers of the window checks. Nothing here sleeps for a fixed time
# before looking: every wait polls for its state and has a deadline, so a
# busy machine only makes a test slower, never wrong.

passed=0
failed=0

# check NAME COMMAND...: runs COMMAND, counts and names a failure.
check() {
  local name="$1"
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $name" >&2
    return 1
  fi
}

# finish: prints the counts; the exit status says whether all passed.
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# json_ok FILE PYTHON-EXPRESSION: the expression, with j the parsed object, is true.
json_ok() {
  python3 -c 'import json,sys; j=json.load(open(sys.argv[1])); sys.exit(0 if eval(sys.argv[2]) else 1)' "$1" "$2"
}

# run ARGS...: runs the program $cli; stdout in $work/out, stderr in
# $work/err, the exit code in $code.
run() {
  "$cli" "$@" >"$work/out" 2>"$work/err"
  code=$?
}

# poll SECONDS COMMAND...: true as soon as COMMAND is, false after SECONDS.
# The deadline is generous; it only ends a wait that would never end.
poll() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# wait_gone PID [SECONDS]: true once the process has ended.
wait_gone() {
  poll "${2:-20}" eval "! kill -0 $1 2>/dev/null"
}

# tool_missing WHAT: a check that cannot run for want of a tool. Outside CI
# a note on standard error; in CI (CI=true) a failure, since there every
# tool is installed (tools/deps.sh) and a skip would hide that it never ran.
tool_missing() {
  if [ "${CI:-}" = true ]; then
    failed=$((failed + 1))
    echo "FAIL: $1 (CI=true: the tool must be installed)" >&2
    return 1
  fi
  echo "note: $1" >&2
}

# --- X server (the window checks run under xvfb-run) ---

# first_window NAME-REGEX: prints the first visible window so named.
first_window() {
  local id
  id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
  [ -n "$id" ] && echo "$id"
}

# wait_window NAME-REGEX [SECONDS]: prints the first visible window so
# named, waiting up to SECONDS (default 20) for it.
wait_window() {
  poll "${2:-20}" first_window "$1"
}

# visible_count: how many windows are mapped (menus and boxes included).
visible_count() {
  xdotool search --onlyvisible --name '' 2>/dev/null | wc -l
}

# start_openbox: starts the window manager and waits until it manages the
# screen (it announces itself on the root window); its pid is in $wm.
start_openbox() {
  openbox >/dev/null 2>&1 &
  # shellcheck disable=SC2034  # the caller ends it
  wm=$!
  poll 20 eval "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'"
}

# menu_item WINDOW EXPECT KEYS...: walks the menu bar of WINDOW with the
# keyboard (Alt, then KEYS, the last of which opens a menu or moves in it),
# waits until a menu is shown, presses Return and waits until EXPECT (a
# command) is true. Up to three tries: a key pressed before the window
# could take it is lost, and Escape closes what such a try left open.
menu_item() {
  local window="$1" expect="$2" before
  shift 2
  for _ in 1 2 3; do
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 ||
      xdotool windowfocus --sync "$window" >/dev/null 2>&1
    xdotool key Escape Escape
    before=$(visible_count)
    xdotool key alt "$@"
    if poll 10 eval "[ \"\$(visible_count)\" -gt $before ]"; then
      xdotool key Return
      poll 20 eval "$expect" && return 0
    fi
    xdotool key Escape Escape
  done
  return 1
}
