#!/bin/bash
# The real program under a window manager: 解析 > 測定データを開いて解析…
# opens the analysis window on a shipped curve, F4 finds the peaks, F5 fits
# them; pictures of both tabs are left in the build folder.
# Usage (under xvfb-run): xvfb_analysis.sh TSC BUILD_DIR CURVE
set -u
tsc=$1
out=$2
curve=$3

fail() {
  echo "FAIL: $*" >&2
  kill "${pid:-}" "${wm:-}" 2>/dev/null
  exit 1
}

# shellcheck source=x11_wait.sh
source "$(dirname "$0")/x11_wait.sh"

openbox >/dev/null 2>&1 &
wm=$!
sleep 1

"$tsc" &
pid=$!
main=$(wait_window '^Thermally Stimulated Current Technique') || fail "main window not shown"

# 解析 is the fourth menu; its first item opens the file dialog.
analysis=""
for _ in 1 2 3; do
  xdotool windowfocus --sync "$main" 2>/dev/null
  sleep 0.2
  xdotool key Escape Escape
  sleep 0.1
  xdotool key alt
  sleep 0.2
  xdotool key Right Right Right Down Return
  sleep 1.5
  # The file dialog takes the typed path in its name field.
  xdotool type --delay 20 "$curve"
  xdotool key Return
  analysis=$(wait_window '^測定データの解析$' 50) && break
  xdotool key Escape
done
[ -n "$analysis" ] || fail "analysis window not shown"

xdotool windowactivate --sync "$analysis" 2>/dev/null
xdotool windowfocus --sync "$analysis" 2>/dev/null
sleep 0.5
xdotool key F4
sleep 0.5
xdotool key F5
sleep 3
import -window "$analysis" "$out/xvfb_analysis_tab1.png" || fail "no picture of the first tab"
xdotool key ctrl+Tab
sleep 1
import -window "$analysis" "$out/xvfb_analysis_tab2.png" || fail "no picture of the second tab"
cmp -s "$out/xvfb_analysis_tab1.png" "$out/xvfb_analysis_tab2.png" && fail "the tab did not change"

kill "$pid" "$wm" 2>/dev/null
wait "$pid" 2>/dev/null
echo "ok: analysis window under a window manager; pictures in $out"
