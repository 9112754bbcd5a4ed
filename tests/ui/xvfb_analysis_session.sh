#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A session of the analysis window through the real program, its menu and
# keys, under a window manager: open a shipped curve, F4, F5, save the
# analysis (Ctrl+S), export the SVG (Ctrl+E) and render it with rsvg-convert,
# reopen the analysis (Ctrl+O) and save its results (Ctrl+R): the refit gives
# the saved energies digit for digit. Waits poll for windows and files.
# Usage (under xvfb-run): xvfb_analysis_session.sh TSC CURVE
set -u
tsc=$1
curve=$2
work=$(mktemp -d)
# The program keeps its window places under HOME: not the user's.
export HOME=$work

fail() {
  echo "FAIL: $*" >&2
  kill "${pid:-}" "${wm:-}" 2>/dev/null
  exit 1
}

# shellcheck source=../test_helpers.sh
source "$(dirname "$0")/../test_helpers.sh"

# file_ready FILE [TEXT]: FILE exists, is not empty and, with TEXT, holds it.
file_ready() {
  [ -s "$1" ] && { [ -z "${2:-}" ] || grep -q "$2" "$1"; }
}

# wait_file FILE SECONDS [TEXT]: polls until file_ready.
wait_file() {
  poll "$2" file_ready "$1" "${3:-}"
}

# active_is_not WINDOW: another window than WINDOW has the focus.
active_is_not() {
  local active
  active=$(xdotool getactivewindow 2>/dev/null)
  [ -n "$active" ] && [ "$active" != "$1" ]
}

# Presses key $1 in the analysis window until a file dialog takes the focus
# (the key does nothing while a fit runs), then types the path $2.
through_dialog() {
  for _ in $(seq 1 60); do
    xdotool windowactivate --sync "$analysis" 2>/dev/null
    xdotool key "$1"
    if poll 2 active_is_not "$analysis"; then
      xdotool type --delay 10 "$2"
      xdotool key Return
      return 0
    fi
  done
  return 1
}

start_openbox || fail "window manager not started"

"$tsc" &
pid=$!
main=$(wait_window '^Thermally Stimulated Current Technique') || fail "main window not shown"

# 解析 is the fourth menu; its first item opens the file dialog.
analysis=""
for _ in 1 2 3; do
  xdotool windowfocus --sync "$main" 2>/dev/null
  xdotool key Escape Escape alt
  xdotool key Right Right Right Down Return
  poll 3 active_is_not "$main"
  xdotool type --delay 20 "$curve"
  xdotool key Return
  analysis=$(wait_window '^測定データの解析$' 5) && break
  xdotool key Escape
done
[ -n "$analysis" ] || fail "analysis window not shown"

xdotool windowactivate --sync "$analysis" 2>/dev/null
xdotool key F4
# F5 once the search is through: the fit key is disabled while it runs.
xdotool key F5
through_dialog ctrl+s "$work/session.json" || fail "no save dialog"
wait_file "$work/session.json" 60 '"results"' || fail "analysis not saved with results"

through_dialog ctrl+e "$work/session.svg" || fail "no SVG dialog"
wait_file "$work/session.svg" 10 || fail "SVG not written"
grep -q 'sans-serif' "$work/session.svg" || fail "SVG without a generic font family"
if command -v rsvg-convert >/dev/null; then
  rsvg-convert -o "$work/session_svg.png" "$work/session.svg" || fail "rsvg-convert failed"
  [ -s "$work/session_svg.png" ] || fail "rsvg-convert wrote nothing"
else
  tool_missing "rsvg-convert (librsvg2-bin) missing; SVG not rendered" ||
    fail "rsvg-convert (librsvg2-bin) missing"
fi

through_dialog ctrl+o "$work/session.json" || fail "no open dialog"
through_dialog ctrl+r "$work/results.csv" || fail "no results dialog"
wait_file "$work/results.csv" 60 || fail "results not written"
# Every saved energy, digit for digit, in the refit's results.
energies=$(grep -o '"energyEv": [^,]*' "$work/session.json" | sed 's/.*: //')
[ -n "$energies" ] || fail "no energies saved"
for e in $energies; do
  grep -q ",$e," "$work/results.csv" || fail "energy $e not refitted the same"
done

kill "$pid" "$wm" 2>/dev/null
wait "$pid" 2>/dev/null
rm -rf "$work"
echo "ok: analysis saved, exported, rendered, reopened and refitted the same"
