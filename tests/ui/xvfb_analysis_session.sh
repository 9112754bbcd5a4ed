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

# Waits up to $2 tenths of a second for the file $1 to exist and, with $3,
# to hold that text.
wait_file() {
  for _ in $(seq 1 "$2"); do
    if [ -s "$1" ] && { [ -z "${3:-}" ] || grep -q "$3" "$1"; }; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Presses key $1 in the analysis window until a file dialog takes the focus
# (the key does nothing while a fit runs), then types the path $2.
through_dialog() {
  for _ in $(seq 1 60); do
    xdotool windowactivate --sync "$analysis" 2>/dev/null
    xdotool key "$1"
    for _ in $(seq 1 20); do
      active=$(xdotool getactivewindow 2>/dev/null)
      if [ -n "$active" ] && [ "$active" != "$analysis" ]; then
        xdotool type --delay 10 "$2"
        xdotool key Return
        return 0
      fi
      sleep 0.1
    done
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
  for _ in $(seq 1 30); do
    [ "$(xdotool getactivewindow 2>/dev/null)" != "$main" ] && break
    sleep 0.1
  done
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
wait_file "$work/session.json" 600 '"results"' || fail "analysis not saved with results"

through_dialog ctrl+e "$work/session.svg" || fail "no SVG dialog"
wait_file "$work/session.svg" 100 || fail "SVG not written"
grep -q 'sans-serif' "$work/session.svg" || fail "SVG without a generic font family"
if command -v rsvg-convert >/dev/null; then
  rsvg-convert -o "$work/session_svg.png" "$work/session.svg" || fail "rsvg-convert failed"
  [ -s "$work/session_svg.png" ] || fail "rsvg-convert wrote nothing"
else
  echo "note: rsvg-convert (librsvg2-bin) missing; SVG not rendered" >&2
fi

through_dialog ctrl+o "$work/session.json" || fail "no open dialog"
through_dialog ctrl+r "$work/results.csv" || fail "no results dialog"
wait_file "$work/results.csv" 600 || fail "results not written"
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
