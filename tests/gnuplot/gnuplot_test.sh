#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A plotting tool that takes "%" lines for comments must read a saved result
# file (CP932, CR LF) as exactly the run's two columns of numbers.
#
# For each case: tsc-cli -o FILE writes the result file, tsc-cli alone prints
# the same data listing as UTF-8 text. gnuplot reads FILE and prints every
# point it took; awk reads the data lines of the printed listing. Both sides
# are printed with "%.17g", so equal text means equal doubles.
set -u -o pipefail
export LC_ALL=C  # "." as decimal separator on both sides

cli="${TSC_CLI:?TSC_CLI must name the tsc-cli program}"
gnuplot="${GNUPLOT:?GNUPLOT must name the gnuplot program}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/read.gp" <<'EOF'
# resultfile: the result file; tablefile: one "temperature current" line per point read.
set datafile commentschars "%"
set table tablefile
plot resultfile using (sprintf("%.17g", column(1))):(sprintf("%.17g", column(2))) with table
unset table
EOF

failed=0

fail() {
  echo "FAIL [$1]: $2" >&2
  failed=1
}

# check_case NAME EXPECTED_POINTS [tsc-cli options...]
check_case() {
  local name="$1" expected="$2"
  shift 2
  local dir="$work/$name"
  mkdir -p "$dir"

  if ! "$cli" "$@" -o "$dir/result.txt" >"$dir/cli_o.log" 2>&1; then
    fail "$name" "tsc-cli $* -o FILE failed: $(cat "$dir/cli_o.log")"
    return
  fi
  if ! "$cli" "$@" >"$dir/listing.txt" 2>"$dir/cli.log"; then
    fail "$name" "tsc-cli $* failed: $(cat "$dir/cli.log")"
    return
  fi
  # The check is about the saved format; make sure that is what gnuplot gets.
  if ! grep -q $'\r$' "$dir/result.txt"; then
    fail "$name" "result file has no CR LF line ends"
    return
  fi

  # Data lines are the listing's lines that are neither empty nor comments.
  awk '$0 != "" && substr($0, 1, 1) != "%" { printf "%.17g %.17g\n", $1, $2 }' \
    "$dir/listing.txt" >"$dir/expected.txt"

  if ! "$gnuplot" -e "resultfile='$dir/result.txt'; tablefile='$dir/table.txt'" "$work/read.gp" \
       >"$dir/gnuplot.log" 2>&1; then
    fail "$name" "gnuplot could not read the result file: $(cat "$dir/gnuplot.log")"
    return
  fi
  # The table holds the points, tab-separated, between blank lines.
  awk 'NF == 2 { print $1, $2 }' "$dir/table.txt" >"$dir/read.txt"

  local listed read
  listed=$(wc -l <"$dir/expected.txt")
  read=$(wc -l <"$dir/read.txt")
  if [ "$listed" -ne "$expected" ]; then
    fail "$name" "the listing has $listed data lines, expected $expected"
  fi
  if [ "$read" -ne "$listed" ]; then
    fail "$name" "gnuplot read $read points, the listing has $listed data lines"
  fi
  if ! diff -u "$dir/expected.txt" "$dir/read.txt" >"$dir/diff.txt"; then
    fail "$name" "points read by gnuplot differ from the listing (- listing, + gnuplot):"
    head -20 "$dir/diff.txt" >&2
  fi
}

# Defaults: 200 K to 400 K by 1 K.
check_case defaults 201
# Another unit (its "μ" is a double-byte character in the header) and a
# step that does not land on the end temperature: 200, 203, ..., 398.
check_case microampere_interval3 67 --unit uA --interval 3

if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "gnuplot read every result file as the listed two columns"
