#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end checks of tsc-cli: output, result file bytes, errors, usage.
set -u
cli="${TSC_CLI:?TSC_CLI must name the tsc-cli program}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck source=../test_helpers.sh
source "$(dirname "$0")/../test_helpers.sh"

# Default run: 216 lines, first current, peak and last current.
"$cli" >"$work/out.txt" 2>"$work/err.txt"
check "default exit code" test $? -eq 0
check "default prints 216 lines" test "$(wc -l <"$work/out.txt")" -eq 216
check "default first data line" grep -qx ' 200        1.10697111127276E-20' "$work/out.txt"
check "default last data line" grep -qx ' 400        2.51743842067769E-12' "$work/out.txt"
check "default peak temperature" grep -qx '%　・ピーク温度 Tpeak = 378 \[ K \]' "$work/out.txt"
check "default peak current" grep -q '^%　・ピーク電流 Ipeak = 1.372[0-9]*E-11 \[ A \]$' "$work/out.txt"
check "nothing on stderr" test ! -s "$work/err.txt"
check "LF line ends only" bash -c "! grep -q $'\r' '$work/out.txt'"

# Display listing has no "%" marks.
"$cli" --display >"$work/display.txt"
check "display listing without %" bash -c "! grep -q '^%' '$work/display.txt'"
check "display title" grep -qx '入力したパラメータ' "$work/display.txt"

# -o writes CP932 with CR LF and prints nothing; its text equals the data listing.
"$cli" -o "$work/result.txt" >"$work/o_stdout.txt"
check "-o exit code" test $? -eq 0
check "-o prints nothing" test ! -s "$work/o_stdout.txt"
iconv -f CP932 -t UTF-8 "$work/result.txt" | tr -d '\r' >"$work/result_utf8.txt"
check "-o content is the data listing" cmp -s "$work/result_utf8.txt" "$work/out.txt"
check "-o uses CR LF" test "$(grep -c $'\r$' "$work/result.txt")" -eq 216

# Options and units.
"$cli" --unit uA --interval 3 >"$work/ua.txt"
check "uA column header" grep -qx '%温度 \[K\]   放出電流Itsc\[ μA \]' "$work/ua.txt"
check "interval 3 lists 67 temperatures" test "$(grep -c '^ ' "$work/ua.txt")" -eq 67

# Errors: no output, message on stderr, exit 1. The timeout turns a run
# that hangs into a failure.
expect_error() {  # expect_error NAME MESSAGE ARGS...
  local name="$1" message="$2"
  shift 2
  timeout 20 "$cli" "$@" -o "$work/never.txt" >"$work/e_out.txt" 2>"$work/e_err.txt"
  local code=$?
  check "$name: exit 1" test $code -eq 1
  check "$name: no output" test ! -s "$work/e_out.txt"
  check "$name: no file" test ! -e "$work/never.txt"
  check "$name: message" test "$(cat "$work/e_err.txt")" = "$message"
}
expect_error "bad field" "'abc' は浮動小数点数ではありません." --nt abc
expect_error "empty field" "'' は浮動小数点数ではありません." --step ""
expect_error "overflow" "浮動小数点数のオーバーフロー." --te 1e400
expect_error "zero start" "0 による浮動小数点数除算." --t0 0 --te 100
expect_error "order check" "開始温度と終了温度の大小関係が違います" --t0 300 --te 200
expect_error "negative check" "絶対温度は正の値しかとり得ません" --t0 -1
expect_error "zero step" "積分精度は正の値でなければなりません" --step 0

# Steps whose stored sum rounds back onto the temperature (runs that once
# never ended) are refused at once.
expect_error "integration step rounding to half a gap" \
  "積分精度が温度に比べて小さすぎるため、温度が進みません" \
  --t0 400 --te 400.000001 --step 2.8425e-14
expect_error "interval rounding to half a gap" \
  "温度間隔が温度に比べて小さすぎるため、温度が進みません" \
  --t0 0.75 --te 0.750000000001 --step 1e-16 --interval 5.551115123125784e-17

# An unwritable target: the create error names the path.
"$cli" -o "$work/missing/dir/x.txt" 2>"$work/e_err.txt"
check "create error exit" test $? -eq 1
check "create error message" test "$(cat "$work/e_err.txt")" = "ファイル $work/missing/dir/x.txt を作成できません."

# exp overflow is reported once, the run goes on.
"$cli" --et -30 >"$work/ovf.txt" 2>"$work/ovf_err.txt"
check "exp overflow exit 0" test $? -eq 0
check "exp overflow reported once" test "$(cat "$work/ovf_err.txt")" = "exp: OVERFLOW error"

# The decimal separator comes from LC_NUMERIC: a locale built here with a
# comma reads and writes "0,05"; the default texts with "." are refused.
if command -v localedef >/dev/null && [ -d /usr/share/i18n/locales ]; then
  mkdir -p "$work/locales"
  if localedef -i de_DE -f UTF-8 "$work/locales/de_DE.UTF-8" >/dev/null 2>&1; then
    comma() { LOCPATH="$work/locales" LC_ALL=de_DE.UTF-8 "$cli" "$@"; }
    comma --et 0,8 --step 0,05 --t0 200 --te 210 >"$work/comma.txt" 2>"$work/comma_err.txt"
    check "comma locale exit 0" test $? -eq 0
    check "comma locale writes 0,8" grep -qx '%　・活性化エネルギー Et = 0,8 \[ eV \]' "$work/comma.txt"
    check "comma locale writes 0,05" grep -qx '%　・積分精度 = 0,05' "$work/comma.txt"
    check "comma locale data line" grep -q '^ 200        1,10697111127276E-20$' "$work/comma.txt"
    comma --te 210 >/dev/null 2>"$work/comma_err.txt"
    check "comma locale refuses 0.8" test "$(cat "$work/comma_err.txt")" = "'0.8' は浮動小数点数ではありません."
  else
    echo "skipped: comma locale (localedef failed)"
  fi
fi

# Usage.
"$cli" --help >"$work/help.txt"
check "help exit 0" test $? -eq 0
check "help prints usage" grep -q '^usage: tsc-cli' "$work/help.txt"
"$cli" --bogus >/dev/null 2>&1
check "bad option exit 2" test $? -eq 2
"$cli" --et >/dev/null 2>&1
check "missing value exit 2" test $? -eq 2
"$cli" --unit kA >/dev/null 2>&1
check "bad unit exit 2" test $? -eq 2
# Their messages are Japanese, like every other; the usage text follows.
"$cli" --bogus 2>&1 >/dev/null | head -n 1 >"$work/usage1.txt"
check "bad option message" test "$(cat "$work/usage1.txt")" = "tsc-cli: オプション '--bogus' はありません"
"$cli" --et 2>&1 >/dev/null | head -n 1 >"$work/usage2.txt"
check "missing value message" test "$(cat "$work/usage2.txt")" = "tsc-cli: オプション '--et' には値が必要です"
"$cli" --unit kA 2>&1 >/dev/null | head -n 1 >"$work/usage3.txt"
check "bad unit message" test "$(cat "$work/usage3.txt")" = "tsc-cli: 単位 'kA' はありません（A、mA、uA、nA、pA）"

finish
