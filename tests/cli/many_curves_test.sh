#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end checks of tsc-cli on instrument files: the records listing,
# --record's lists and ranges, the refusal of a file of several TL records
# without --record, and the table of many curves (order, failed rows, the
# same bytes for any --jobs).
set -u
cli="${TSC_CLI:?TSC_CLI must name the tsc-cli program}"
data="${TSC_LUMINESCENCE:?TSC_LUMINESCENCE must name the folder of instrument files}"
sar="$data/TL_SAR_v08.binx"       # 28 TL records
mixed="$data/SAR_mixed_v04.bin"   # 60 records: TL, OSL and IRSL
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck source=../test_helpers.sh
source "$(dirname "$0")/../test_helpers.sh"

# ---------------------------------------------------------------------------
# records

run records "$sar" --json
check "records --json: exit 0" test "$code" -eq 0
check "records --json: keys in order" json_ok "$work/out" \
  'list(j) == ["format","records"] and list(j["records"][0]) == ["record","type","position","run","set","sample","data_type","points","T_low_K","T_high_K","beta_K_per_s","irradiation_time_s"]'
check "records --json: 28 TL records numbered from 1" json_ok "$work/out" \
  'j["format"] == "BINX" and [r["record"] for r in j["records"]] == list(range(1, 29)) and all(r["type"] == "TL" and r["points"] == 250 and r["beta_K_per_s"] == 5 for r in j["records"])'
check "records --json: kelvin, irradiation times" json_ok "$work/out" \
  'abs(j["records"][0]["T_high_K"] - 723.15) < 1e-9 and j["records"][0]["T_low_K"] > 273.15 and max(r["irradiation_time_s"] for r in j["records"]) == 815'
run records "$mixed" --json
check "records of a mixed sequence: types" json_ok "$work/out" \
  '[r["type"] for r in j["records"]][:4] == ["TL","TL","OSL","OSL"] and sum(r["type"] == "IRSL" for r in j["records"]) == 2 and j["records"][2]["T_low_K"] is None'
run records "$sar"
check "records: a line a record after two header lines" test "$(wc -l <"$work/out")" -eq 30
check "records: the header" grep -qE '^record +type +position +run +set' "$work/out"

# One record's curve read back by the curve reader gives the same peak.
run records "$sar" --record 1
check "records --record: exit 0" test "$code" -eq 0
check "records --record: header line, then two numbers a line" bash -c \
  "head -1 '$work/out' | grep -qx 'T \[K\],signal' && tail -n +2 '$work/out' | grep -cvxE '[0-9.e+-]+,[0-9.e+-]+' | grep -qx 0"
cp "$work/out" "$work/record1.csv"
run peak "$work/record1.csv" --json --beta 5K/s
cp "$work/out" "$work/peak_csv.json"
run peak "$sar" --record 1 --json
check "peak --record 1: exit 0" test "$code" -eq 0
check "peak of the record and of its listing agree" python3 -c '
import json,sys; a=json.load(open(sys.argv[1])); b=json.load(open(sys.argv[2]))
sys.exit(0 if a["Tm"] == b["Tm"] and a["s"] == b["s"] else 1)' "$work/peak_csv.json" "$work/out"
run peak "$sar" --record 1 --json --beta 1K/s
check "peak --beta overrides the file's rate" json_ok "$work/out" \
  "j['s'] != json.load(open('$work/peak_csv.json'))['s']"
# In °C a channel of the file reads as the file gives it (0 + 450·1/250 =
# 1.8 °C), not with the digits left by K − 273.15, and still reads back to
# the same curve.
run records "$sar" --record 1 --celsius
check "records --record --celsius: the file's °C" bash -c \
  "sed -n '1p;2p;3p' '$work/out' | tr '\n' ' ' | grep -qx 'T \[C\],signal 1.8,10 3.6,13 '"
cp "$work/out" "$work/record1_celsius.csv"
run peak "$work/record1_celsius.csv" --celsius --json --beta 5K/s
check "peak of the °C listing agrees with the record's" python3 -c '
import json,sys; a=json.load(open(sys.argv[1])); b=json.load(open(sys.argv[2]))
sys.exit(0 if a["Tm"] == b["Tm"] and a["s"] == b["s"] else 1)' "$work/peak_csv.json" "$work/out"
run records "$sar" --record 1 --celsius --json
check "records --record --celsius --json: the file's °C" json_ok "$work/out" \
  'j["T_C"][:3] == [1.8, 3.6, 5.4] and j["T_C"][-1] == 450'
run records "$sar" --record 3,4
check "records --record with a list: exit 2" test "$code" -eq 2

# An instrument's curve repeats temperatures and goes back: merged with a
# note for a record; a CSV export of it is refused unless asked to merge,
# then merged alike.
run fit "$data/XSYG_file.xsyg" --record 1 --json
check "XSYG record: fitted" json_ok "$work/out" 'j["status"] == "converged"'
check "XSYG record: the merge noted" json_ok "$work/out" \
  'any(w.startswith("レコード 1: 同じ温度の点 ") and "温度が戻った点" in w for w in j["warnings"])'
cp "$work/out" "$work/xsyg.json"
run fit "$data/XSYG_file.TL1.csv" --celsius --json
check "CSV with repeated temperatures: refused" test "$code" -eq 1
check "CSV with repeated temperatures: the line named" grep -q '3 行目: 温度' "$work/err"
run fit "$data/XSYG_file.TL1.csv" --celsius --merge-repeated --json
check "CSV --merge-repeated: fitted" test "$code" -eq 0
check "CSV --merge-repeated: the same counts merged and dropped as the record" python3 -c '
import json,sys; a=json.load(open(sys.argv[1])); b=json.load(open(sys.argv[2]))
note=lambda j: [w.split(": ", 1)[-1] for w in j["warnings"] if "同じ温度の点" in w]
sys.exit(0 if note(a) == note(b) and len(note(a)) == 1 else 1)' "$work/xsyg.json" "$work/out"

# ---------------------------------------------------------------------------
# --record: what is refused, and how

run fit "$sar"
check "several TL records without --record: exit 1" test "$code" -eq 1
check "several TL records: the refusal lists them" bash -c \
  "grep -q 'TL のレコードが 28 個あります' '$work/err' && grep -q 'レコード 1: 位置 ' '$work/err' && grep -q 'レコード 28: 位置 ' '$work/err'"
check "several TL records: nothing analysed" test ! -s "$work/out"
run peak "$mixed" --record 3
check "an OSL record: exit 1" test "$code" -eq 1
check "an OSL record: message" grep -q 'レコード 3 は TL の曲線ではありません' "$work/err"
run peak "$data/BINfile_V8.binx"
check "two TL records without --record: listed" grep -q 'TL のレコードが 2 個あります' "$work/err"

# Malformed values are the command line's fault (exit 2), records the file
# does not have the data's (exit 1).
for row in "0:2" "3-:2" "x:2" "5-2:2" "3,,4:2" "29:1" "20-30:1" "1:0" "27-28:0" "tl:0"; do
  selection="${row%:*}"
  want="${row##*:}"
  run initial-rise "$sar" --record "$selection"
  check "--record $selection: exit $want" test "$code" -eq "$want"
done
run peak "$work/record1.csv" --record 1
check "--record with a curve file: exit 1" test "$code" -eq 1

# ---------------------------------------------------------------------------
# Many curves: one table, a row per curve in the order asked for

run peak "$sar" --record 9-12,3,5 --json
check "peak of several records: exit 0" test "$code" -eq 0
check "peak of several records: rows in the order typed" json_ok "$work/out" \
  '[r["record"] for r in j] == [9,10,11,12,3,5] and all(list(r)[:4] == ["file","record","position","irradiation_time_s"] for r in j)'
run peak "$sar" --record 9-12,3,5
check "peak table: a header and six rows" test "$(wc -l <"$work/out")" -eq 7

# A failed curve gets its row; the others go on.
run initial-rise "$sar" "$work/missing.csv" "$work/record1.csv" --record 2 --json
check "--record applies to instrument files only in a mix: exit 1" test "$code" -eq 1
run initial-rise "$work/missing.csv" "$work/record1.csv" --json
check "a failed curve: exit 0" test "$code" -eq 0
check "a failed curve: its row says why, the next is analysed" json_ok "$work/out" \
  'len(j) == 2 and "開けません" in j[0]["error"] and "result" not in j[0] and "E" in j[1]["result"]'

# An instrument file that cannot be read is such a curve too: its row says
# why, the other files go on; alone it is refused.
head -c 5000 "$sar" >"$work/cut.binx"
run peak "$sar" "$work/cut.binx" "$work/record1.csv" --record 1 --json
check "--record 1 with a cut file among others: exit 1 (a CSV with --record)" test "$code" -eq 1
run peak "$sar" "$work/cut.binx" "$mixed" --record 1 --json
check "a cut instrument file among others: exit 0" test "$code" -eq 0
check "a cut instrument file among others: its row says why, the next is analysed" json_ok "$work/out" \
  'len(j) == 3 and "Tm" in j[0]["result"] and "レコード 4（4521 バイト目）" in j[1]["error"] and j[1]["record"] is None and "Tm" in j[2]["result"]'
run peak "$work/cut.binx" --record 1
check "a cut instrument file alone: exit 1" test "$code" -eq 1
check "a cut instrument file alone: the reader's message" grep -q "cut.binx: レコード 4（4521 バイト目）" "$work/err"

# The same bytes for any number of threads, table and CSV alike.
"$cli" fit "$sar" --record tl --peaks 2 --jobs 1 --table "$work/t1.csv" >"$work/fit1.txt" 2>"$work/err1"
code1=$?
"$cli" fit "$sar" --record tl --peaks 2 --jobs 8 --table "$work/t8.csv" >"$work/fit8.txt" 2>"$work/err8"
code8=$?
check "fit --record tl: exit 0" test "$code1" -eq 0 -a "$code8" -eq 0
check "fit --record tl: 28 rows after the header" test "$(wc -l <"$work/fit1.txt")" -eq 29
check "fit --record tl: --jobs 1 and 8 print the same bytes" cmp -s "$work/fit1.txt" "$work/fit8.txt"
check "fit --record tl: the same CSV" cmp -s "$work/t1.csv" "$work/t8.csv"
check "fit --record tl: CSV rows in record order" python3 -c '
import csv,sys; rows=list(csv.DictReader(open(sys.argv[1])))
sys.exit(0 if [int(r["record"]) for r in rows] == list(range(1, 29)) and all(r["status"] or r["error"] for r in rows) else 1)' "$work/t1.csv"
check "fit --record tl: no progress line off a terminal" test ! -s "$work/err1"
# On a terminal the progress line is redrawn at most once a percent: 224
# curves give at most 101 redraws, the last one "224 / 224".
for _ in 1 2 3 4 5 6 7 8; do cat "$sar"; done >"$work/sar224.binx"
check "progress on a terminal: at most once a percent, up to the last curve" python3 -c '
import os, pty, sys
pid, fd = pty.fork()
if pid == 0:
    os.dup2(os.open(os.devnull, os.O_WRONLY), 1)
    os.execv(sys.argv[1], [sys.argv[1], "peak", sys.argv[2], "--record", "tl", "--jobs", "2"])
out = b""
while True:
    try:
        chunk = os.read(fd, 65536)
    except OSError:
        break
    if not chunk:
        break
    out += chunk
os.waitpid(pid, 0)
lines = out.decode("utf-8").split("\r")
shown = [l for l in lines if l.startswith("曲線 ")]
sys.exit(0 if 0 < len(shown) <= 101 and shown[-1].startswith("曲線 224 / 224 ") else 1)' "$cli" "$work/sar224.binx"
"$cli" fit "$sar" --record tl --peaks 2 --jobs 1 --json >"$work/fit1.json"
"$cli" fit "$sar" --record tl --peaks 2 --jobs 8 --json >"$work/fit8.json"
check "fit --record tl --json: the same bytes" cmp -s "$work/fit1.json" "$work/fit8.json"
check "fit --record tl --json: no timings" bash -c "! grep -q '\"seconds\"' '$work/fit1.json'"
run fit "$sar" --record 1,2 --components "$work/c.csv"
check "--components with several curves: exit 2" test "$code" -eq 2
run fit "$sar" --record 1,2 --table "$sar"
check "--table onto an input: exit 1" test "$code" -eq 1

# heating-rate and fit --global name a record's curve as the window does,
# "FILE レコード N", in UTF-8 whatever bytes the file's name holds.
latin1="$work/$(printf 'caf\xe9').binx"
cp "$sar" "$latin1"
run heating-rate "$latin1" --record 1-4
check "heating-rate over records: exit 1" test "$code" -eq 1
check "heating-rate over records: the failed record named" \
  grep -q "caf.\{1,3\}\.binx レコード 2: " "$work/err"
check "heating-rate over records: a UTF-8 message" python3 -c '
import sys; open(sys.argv[1], "rb").read().decode("utf-8")' "$work/err"
run fit "$latin1" --record 1-3 --global --peaks 1 --beta 1K/s,2K/s,3K/s
check "fit --global over records: exit 0" test "$code" -eq 0
check "fit --global over records: a row a record, named" bash -c \
  "test \$(grep -c 'caf.\{1,3\}\.binx レコード [1-3]  ' '$work/out') -eq 3"
check "fit --global over records: UTF-8" python3 -c '
import sys; open(sys.argv[1], "rb").read().decode("utf-8")' "$work/out"

finish
