#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of tsc-cli against the real program: each case types
# a command line, presses Tab and checks one word that must be offered and
# one that must not.
# Usage: bash_completion_test.sh TSC_CLI COMPLETION_FILE
set -u
cli=$1
# shellcheck source=../../packaging/tsc-cli.bash-completion
source "$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
touch "$work/curve_a.csv" "$work/curve_b.csv"
# shellcheck source=../test_helpers.sh
source "$(dirname "$0")/../test_helpers.sh"

# complete_line LINE: COMPREPLY for Tab at the end of LINE (a trailing
# space starts a new, empty word).
complete_line() {
  read -r -a COMP_WORDS <<<"$1"
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_WORDS[0]=$cli
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _tsc_cli
}

# NAME | LINE | OFFERED | NOT OFFERED ("" for none)
cases=(
  "value options|tsc-cli --e|--et|--nu"
  "flag|tsc-cli --di|--display|"
  "short output option|tsc-cli -|-o|"
  "units|tsc-cli --unit |mA|--et"
  "unit prefix|tsc-cli --unit p|pA|nA"
  "file after -o|tsc-cli -o $work/curve_|$work/curve_a.csv|"
  "no file for a value|tsc-cli --et ||$work/curve_a.csv"
  "subcommand names|tsc-cli |peak|--et"
  "subcommand prefix|tsc-cli initial|initial-rise|peak"
  "subcommand option|tsc-cli peak --ra|--range|--et"
  "another subcommand's options|tsc-cli model --|--trap|--fraction"
  "listed values after an option|tsc-cli peak --constants |classic|peak"
  "unit values in a subcommand|tsc-cli model --unit u|uA|A"
  "order values of fit|tsc-cli fit --order |g|--tm"
  "background values of fit|tsc-cli fit --background e|exp|none"
  "file after --components|tsc-cli fit --components $work/curve_|$work/curve_a.csv|"
  "tsdc options|tsc-cli tsdc --t|--tau-table|--trap"
  "tail values of tsdc|tsc-cli tsdc --tail |none|--tp"
  "file after --tau-table|tsc-cli tsdc --tau-table $work/curve_|$work/curve_a.csv|"
  "dipole option of model|tsc-cli model --di|--dipole|--distribution"
  "curve file operand|tsc-cli peak $work/curve_|$work/curve_b.csv|"
  "option after the operand|tsc-cli peak $work/curve_a.csv --cel|--celsius|"
  "records subcommand|tsc-cli rec|records|peak"
  "records options|tsc-cli records --|--record|--fraction"
  "tl after --record|tsc-cli fit --record |tl|$work/curve_a.csv"
  "file after --table|tsc-cli peak --table $work/curve_|$work/curve_a.csv|"
  "many-curves options of fit|tsc-cli fit --ta|--table|--tm"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name line offered absent <<<"$row"
  complete_line "$line"
  words=" ${COMPREPLY[*]} "
  ok=1
  [ -n "$offered" ] && [[ $words != *" $offered "* ]] && ok=0
  [ -n "$absent" ] && [[ $words == *" $absent "* ]] && ok=0
  check "[$name] '$line' offered:${words}" test $ok -eq 1
done
finish
