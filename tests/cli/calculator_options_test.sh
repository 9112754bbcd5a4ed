#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The calculator mode's command line: of several refusals the first on the
# line is the one told, a value option takes the next word whatever it is,
# the last of a repeated option counts, and the forms CLI11 reads
# (--name=value, -oFILE) do what they say.
set -u
cli="${TSC_CLI:?TSC_CLI must name the tsc-cli program}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck source=../test_helpers.sh
source "$(dirname "$0")/../test_helpers.sh"
cd "$work" || exit 1

unknown="tsc-cli: オプション '--bogus' はありません"
unit="tsc-cli: 単位 'kA' はありません（A、mA、uA、nA、pA）"
value="tsc-cli: オプション '--et' には値が必要です"

# first_line NAME CODE LINE ARGS...: exit code CODE and LINE first, on
# standard output for exit code 0, else on standard error.
first_line() {
  local name="$1" code="$2" line="$3"
  shift 3
  "$cli" "$@" >out.txt 2>err.txt
  check "$name: exit $code" test $? -eq "$code"
  local stream=err.txt
  [ "$code" -eq 0 ] && stream=out.txt
  check "$name: first line" test "$(head -n 1 "$stream")" = "$line"
}

# The first refusal or request on the line wins.
first_line "unknown, then help" 2 "$unknown" --bogus --help
first_line "help, then unknown" 0 "usage: tsc-cli [--et T] [--nu T] [--nt T] [--t0 T] [--te T] [--beta T] [--area T]" --help --bogus
first_line "unit, then unknown" 2 "$unit" --unit kA --bogus
first_line "unknown, then unit" 2 "$unknown" --bogus --unit kA
first_line "unit, then help" 2 "$unit" --unit kA --help
first_line "unit, then a missing value" 2 "$unit" --unit kA --et
first_line "unknown, then a missing value" 2 "$unknown" --bogus --et
first_line "version, then help" 0 "tsc-cli $("$cli" --version | cut -d' ' -f2)" --version --help
first_line "a good unit after a bad one" 2 "$unit" --unit kA --unit uA

# A value is the next word, even one that starts with "-".
first_line "a negative start without a leading zero" 1 "絶対温度は正の値しかとり得ません" --t0 -.5
first_line "an option's name as a value" 1 "'--te' は浮動小数点数ではありません." --et --te

# The last of a repeated option counts; --name=value and -oFILE are read.
"$cli" --te 205 --te 210 --unit pA --unit nA >repeated.txt
"$cli" --te=210 --unit=nA -oresult.txt
check "--name=value and -oFILE: file written" test -s result.txt
iconv -f CP932 -t UTF-8 result.txt | tr -d '\r' >result_utf8.txt
check "the last value counts, in either form" cmp -s repeated.txt result_utf8.txt
check "nA listing up to 210 K" grep -q '^ 210  ' repeated.txt

finish
