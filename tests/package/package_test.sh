#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a user meets it: tools/package.sh builds it from the
# main build folder (build/, or $1), lintian reviews it, apt-get installs it,
# the installed programs run with the source tree hidden, apt-get removes it,
# and none of its files is left.
# Needs root for apt-get; skips with a message otherwise.
set -u -o pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
# shellcheck source=../test_helpers.sh
source "$root/tests/test_helpers.sh"
package=tsc-calculator
app_id=io.github.tsccalc.tsc

if [ "$(id -u)" -ne 0 ]; then
  echo "package test skipped: installing a package needs root"
  exit 0
fi
if dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^ii'; then
  echo "package test skipped: $package is installed here and the test would remove it"
  exit 0
fi

started=$SECONDS
work="$(mktemp -d)"
installed=0
# A test stopped half way still takes its package off the machine.
cleanup() {
  [ "$installed" -eq 1 ] && dpkg --purge "$package" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
deb="$(bash "$root/tools/package.sh" "$build" 2>"$work/package.log" | tail -1)"
if [ ! -f "$deb" ]; then
  tail -30 "$work/package.log" >&2
  echo "FAIL: tools/package.sh made no package" >&2
  echo "0 passed, 1 failed"
  exit 1
fi
version="$(dpkg-deb -f "$deb" Version)"
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"

# Debian's package checker: no error and no warning; what it still says
# (information and pedantic notes) is printed for the reader.
if bash "$root/tools/deps.sh" lintian >"$work/lintian_install.log" 2>&1; then
  lintian --display-info --pedantic "$deb" >"$work/lintian.txt" 2>&1
  sed 's/^/lintian: /' "$work/lintian.txt"
  check "lintian: no error or warning" bash -c "! grep -E '^[EW]: ' '$work/lintian.txt'"
else
  cat "$work/lintian_install.log" >&2
  check "lintian installs" false
fi

# The window check sends its close request with the project's helper; it and
# the X wait are copied so that they stay reachable with the tree hidden.
window_check=0
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v xprop >/dev/null; then
  window_check=1
  check "close_x_window builds" \
    cmake --build "$build" --target close_x_window >"$work/helper.log" 2>&1 ||
    cat "$work/helper.log" >&2
  cp "$build/tests/ui/close_x_window" "$root/tests/test_helpers.sh" \
    "$root/tests/package/installed_window.sh" "$work/"
fi

if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: apt-get install $deb" >&2
  echo "$passed passed, $((failed + 1)) failed"
  exit 1
fi
installed=1
dpkg -L "$package" >"$work/files.txt"
check "every file below /usr" test -z "$(grep -v -e '^/\.$' -e '^/usr$' -e '^/usr/' "$work/files.txt")"
for path in /usr/bin/tsc /usr/bin/tsc-cli; do
  check "$path is executable" test -x "$path"
done
for path in \
    /usr/share/applications/$app_id.desktop \
    /usr/share/metainfo/$app_id.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/$app_id.svg \
    /usr/share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/$app_id.png \
    /usr/share/man/man1/{tsc,tsc-cli}.1.gz \
    /usr/share/bash-completion/completions/tsc-cli \
    /usr/share/doc/$package/{README.md,copyright,changelog.gz} \
    /usr/share/doc/$package/examples/first_peak.sh \
    /usr/share/doc/$package/examples/glocanin/{LICENSE,README.md,Refglow001.csv}; do
  check "installs $path" grep -qx "$path" "$work/files.txt"
done

check "desktop entry valid" desktop-file-validate "/usr/share/applications/$app_id.desktop"
if command -v appstreamcli >/dev/null; then
  check "metainfo valid" appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml"
fi
check "metainfo lists release $version" \
  grep -q "<release version=\"$version\"" "/usr/share/metainfo/$app_id.metainfo.xml"
if command -v man >/dev/null; then
  check "man finds the manual page" test "$(man -w tsc-cli 2>/dev/null)" = /usr/share/man/man1/tsc-cli.1.gz
  check "manual page renders" bash -c "MANWIDTH=80 man tsc-cli 2>/dev/null | grep -q '^NAME'"
fi

# The installed programs with the source and build trees out of sight, so
# that nothing they need can come from there. Where this sandbox cannot make
# a mount namespace they run in plain view.
run_hidden() {
  if unshare -m true 2>/dev/null; then
    unshare -m bash -c 'mount -t tmpfs none "$1" && shift && "$@"' _ "$root" "$@"
  else
    "$@"
  fi
}
unshare -m true 2>/dev/null || echo "note: no mount namespace here; the source tree stays visible"

run_hidden tsc-cli --version >"$work/version.txt" 2>&1
check "tsc-cli --version names $version" grep -q "$version" "$work/version.txt"
run_hidden tsc-cli >"$work/default.txt" 2>"$work/default_err.txt"
check "default run exit code" test $? -eq 0
check "default run prints 216 lines" test "$(wc -l <"$work/default.txt")" -eq 216
check "default run peak" grep -qx '%　・ピーク温度 Tpeak = 378 \[ K \]' "$work/default.txt"
check "default run nothing on stderr" test ! -s "$work/default_err.txt"
if [ "$window_check" -eq 1 ]; then
  check "installed window starts and closes" run_hidden \
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$work/installed_window.sh" /usr/bin/tsc "$work/close_x_window"
else
  tool_missing "window check skipped (needs xvfb-run, xdotool and xprop)"
fi

check "apt-get remove" env DEBIAN_FRONTEND=noninteractive \
  apt-get remove -y -q "$package" >"$work/remove.log" 2>&1 || cat "$work/remove.log" >&2
check "package no longer installed" \
  bash -c "! dpkg-query -W -f='\${db:Status-Abbrev}' $package 2>/dev/null | grep -q '^ii'"
# Each file of the package is gone; of its folders, those that only it used.
left=()
while read -r path; do
  if [ -d "$path" ]; then
    [[ $path == */$package || $path == */$package/* ]] && left+=("$path")
  elif [ -e "$path" ] || [ -L "$path" ]; then
    left+=("$path")
  fi
done <"$work/files.txt"
check "nothing of the package left (${left[*]:-})" test ${#left[@]} -eq 0
check "tsc no longer on PATH" bash -c "! command -v tsc-cli >/dev/null && ! command -v tsc >/dev/null"

echo "package test took $((SECONDS - started)) s"
finish
