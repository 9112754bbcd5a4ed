#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under a window manager: 解析 > 測定データを開いて解析…
# opens the analysis window on a shipped curve, F4 finds the peaks (the
# window changes and settles, no box opens), F5 fits them (the same again);
# pictures of both tabs are left in the build folder.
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

# shellcheck source=../test_helpers.sh
source "$(dirname "$0")/../test_helpers.sh"

# picture NAME: the analysis window into $out/xvfb_analysis_NAME.png.
picture() {
  import -window "$analysis" "$out/xvfb_analysis_$1.png" 2>/dev/null
}
same() { cmp -s "$out/xvfb_analysis_$1.png" "$out/xvfb_analysis_$2.png"; }

# settled_change BEFORE NAME: true once the window looks different from
# picture BEFORE and two pictures in a row agree (a running fit moves its
# busy bar, so a settled picture means the work has ended).
settled_change() {
  picture "$2.a" && picture "$2" && ! same "$1" "$2" && same "$2.a" "$2"
}

start_openbox || fail "openbox did not start"

"$tsc" &
pid=$!
main=$(wait_window '^Thermally Stimulated Current Technique') || fail "main window not shown"

# 解析 is the fourth menu; its first item opens the file dialog, which takes
# the typed path in its name field.
open_dialog() {
  [ "$(visible_count)" -gt "$windows" ]
}
windows=$(visible_count)
menu_item "$main" open_dialog Right Right Right Down || fail "no file dialog from the menu"
xdotool type --delay 20 "$curve"
xdotool key Return
analysis=$(wait_window '^測定データの解析$') || fail "analysis window not shown"
windows=$(visible_count)

xdotool windowactivate --sync "$analysis" 2>/dev/null || xdotool windowfocus --sync "$analysis"
poll 30 settled_change none opened 2>/dev/null || picture opened
xdotool key F4
poll 30 settled_change opened peaks || fail "F4 changed nothing in the window"
xdotool key F5
poll 60 settled_change peaks tab1 || fail "F5 changed nothing in the window"
[ "$(visible_count)" -eq "$windows" ] || fail "a box opened during F4/F5: $(visible_count) windows"
kill -0 "$pid" 2>/dev/null || fail "the program ended"

xdotool key ctrl+Tab
poll 20 settled_change tab1 tab2 || fail "the tab did not change"
rm -f "$out"/xvfb_analysis_*.a.png "$out/xvfb_analysis_opened.png" "$out/xvfb_analysis_peaks.png"

kill "$pid" "$wm" 2>/dev/null
wait "$pid" 2>/dev/null
echo "ok: analysis window under a window manager; F4 and F5 changed it; pictures in $out"
