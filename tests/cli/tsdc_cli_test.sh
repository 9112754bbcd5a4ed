#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end checks of tsc-cli tsdc on depolarization curves that tsc-cli
# model makes with known relaxations, and of what it refuses.
set -u
cli="${TSC_CLI:?TSC_CLI must name the tsc-cli program}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck source=../test_helpers.sh
source "$(dirname "$0")/../test_helpers.sh"

# ---------------------------------------------------------------------------
# One Debye peak: E = 1.2 eV, tau0 = 1e-15 s, Q0 = 1 nC, 2 K/min.
"$cli" model --dipole 1.2,1e-15,1e-9 --t0 250 --te 420 --interval 0.5 --unit nA --tp 300 \
  -o "$work/one.txt"
run tsdc "$work/one.txt" --json --area 100 --voltage 1000 --thickness 1e-3
check "tsdc --json: exit 0" test "$code" -eq 0
check "tsdc --json: the keys of a curve" json_ok "$work/out" \
  'all(k in j["curves"][0] for k in ("file","Tm","E","E_sigma","tau0","log10_tau0","log10_tau0_sigma","delta_H","delta_S","charge","range")) and "compensation" not in j'
check "tsdc --json: E, tau0 and charge of the model" json_ok "$work/out" \
  '(c:=j["curves"][0]) is not None and abs(c["E"]/1.2-1)<0.003 and abs(c["log10_tau0"]+15)<0.05 and abs(c["charge"]/1e-9-1)<0.01'
check "tsdc --json: the single-Debye fit beside it agrees" json_ok "$work/out" \
  '(f:=j["curves"][0]["debye_fit"]) is not None and abs(f["E"]/1.2-1)<0.003 and abs(f["log10_tau0"]+15)<0.05'
check "tsdc --json: Tp from the header, range chosen" json_ok "$work/out" \
  '(c:=j["curves"][0]) is not None and c["Tp"]==300 and c["range_chosen"] and c["range"][0]<c["Tm"]<c["range"][1]'
# P0 = 1e-9 C / 1e-4 m2 = 1e-5 C/m2; Ep = 1e6 V/m; delta-eps = P0/(eps0 Ep) = 1.1294.
check "tsdc --json: P0 and delta-epsilon" json_ok "$work/out" \
  '(c:=j["curves"][0]) is not None and abs(c["P0"]/1e-5-1)<0.01 and abs(c["delta_epsilon"]/1.12941-1)<0.01'

run tsdc "$work/one.txt"
check "tsdc table: E row" grep -qE '^E +1\.2(0000)? ± [0-9.e+-]+ +eV +活性化エネルギー（ブッチ・フィエスキ法）$' "$work/out"
check "tsdc table: says the range was chosen" grep -q '範囲は自動で選びました' "$work/out"
check "tsdc table: the fit's row" grep -qE '^fit_E ' "$work/out"
check "tsdc table: Tp from the header" grep -qE '^Tp +300 +K +分極温度$' "$work/out"

run tsdc "$work/one.txt" --range 320:360 --json --tail none
check "tsdc --range: used as given" json_ok "$work/out" \
  '(c:=j["curves"][0]) is not None and 320<=c["range"][0]<321 and 359<c["range"][1]<=360 and not c["range_chosen"] and not c["tail_estimated"]'

python3 - "$work/one.txt" "$work/one_c.csv" <<'PY'
import sys
with open(sys.argv[2], "w") as f:
    for line in open(sys.argv[1], encoding="cp932"):
        if line.startswith("%") or not line.strip():
            continue
        t, i = map(float, line.split())
        f.write(f"{t - 273.15!r},{i!r}\n")
PY
run tsdc "$work/one_c.csv" --celsius --beta 2 --range 46.85:86.85 --json
check "tsdc --celsius: the range in C" json_ok "$work/out" \
  '(c:=j["curves"][0]) is not None and 320<=c["range"][0]<321 and 359<c["range"][1]<=360'

# Eyring's form: dH = 1.0 eV, dS = 30 J/(mol K).
"$cli" model --eyring 1.0,30,2e-9 --t0 200 --te 400 --interval 0.5 -o "$work/eyring.txt"
run tsdc "$work/eyring.txt" --json
check "tsdc: dH and dS of an Eyring curve" json_ok "$work/out" \
  '(c:=j["curves"][0]) is not None and abs(c["delta_H"]-1.0)<0.003 and abs(c["delta_S"]-30)<1 and abs(c["charge"]/2e-9-1)<0.01'

# A baseline under the peak (a dark current rising with T, from 5 % to 15 %
# of the peak): --background linear takes it off.
python3 - "$work/one.txt" "$work/baseline.csv" <<'PY'
import sys
rows = []
for line in open(sys.argv[1], encoding="cp932"):
    if line.startswith("%") or not line.strip():
        continue
    rows.append(tuple(map(float, line.split())))
top = max(i for _, i in rows)
rows = [(t, i + top * (0.05 + 0.1 * (t - 250) / 170)) for t, i in rows]
with open(sys.argv[2], "w") as f:
    for t, i in rows:
        f.write(f"{t},{i!r}\n")
PY
run tsdc "$work/baseline.csv" --beta 2 --unit nA --background linear --json
check "tsdc --background linear: E of the peak" json_ok "$work/out" \
  '(c:=j["curves"][0]) is not None and abs(c["E"]/1.2-1)<0.01 and abs(c["charge"]/1e-9-1)<0.02'

# A conduction rise above the peak: a range that ends below it.
python3 - "$work/one.txt" "$work/rise.csv" <<'PY'
import math, sys
rows = []
for line in open(sys.argv[1], encoding="cp932"):
    if line.startswith("%") or not line.strip():
        continue
    rows.append(tuple(map(float, line.split())))
top = max(i for _, i in rows)
with open(sys.argv[2], "w") as f:
    for t, i in rows:
        f.write(f"{t},{i + 0.5 * top * math.exp((t - 420) / 10)!r}\n")
PY
run tsdc "$work/rise.csv" --beta 2 --unit nA --range 300:355 --json
check "tsdc --range below a conduction rise: E and charge of the peak" json_ok "$work/out" \
  '(c:=j["curves"][0]) is not None and abs(c["E"]/1.2-1)<0.01 and abs(c["charge"]/1e-9-1)<0.01'

run tsdc "$work/one.txt" --distribution --json
check "tsdc --distribution: E0, sigma_E and tau0" json_ok "$work/out" \
  '(d:=j["curves"][0]["distribution"]) is not None and abs(d["E0"]/1.2-1)<0.01 and d["sigma_E"]<0.02 and "log10_tau0" in d'

# A Gaussian spread of E (E0 = 1.2 eV, sigmaE = 0.06 eV): the Bucci plot is
# curved, which the output says, and --distribution finds the spread.
"$cli" model --order gauss --trap 1.2,1e15,1e10,0.06 --t0 250 --te 450 --interval 0.5 \
  -o "$work/broad.txt"
run tsdc "$work/broad.txt" --distribution --json
check "tsdc broad peak: no straight part, said so" json_ok "$work/out" \
  'any("直線になりません" in n for n in j["curves"][0]["notes"])'
check "tsdc broad peak: the spread found" json_ok "$work/out" \
  '(d:=j["curves"][0]["distribution"]) is not None and abs(d["E0"]-1.2)<0.01 and abs(d["sigma_E"]-0.06)<0.003 and abs(d["log10_tau0"]+15)<0.2'

# ---------------------------------------------------------------------------
# A thermal-windowing series of 7 peaks on ln tau0 = ln tauc - E/(k Tc),
# Tc = 420 K, log10 tauc = -1.5.
i=0
for e in 1.0 1.2 1.4 1.6 1.8 2.0 2.2; do
  i=$((i + 1))
  tau0=$(python3 -c "import math; print(10**(-1.5-$e/(8.617333262e-5*420*math.log(10))))")
  "$cli" model --dipole "$e,$tau0,1e-10" --t0 200 --te 450 --interval 0.5 --tp $((250 + 20 * i)) \
    -o "$work/s$i.txt"
done
series=("$work"/s[1-7].txt)
run tsdc "${series[@]}" --json --jobs 1
cp "$work/out" "$work/series1.json"
check "tsdc series: the compensation point" json_ok "$work/out" \
  '(c:=j["compensation"]) is not None and abs(c["Tc"]-420)<3 and abs(c["log10_tau_c"]+1.5)<0.3 and c["curves_used"]==[1,2,3,4,5,6,7] and c["r2"]>0.999 and all(k in c for k in ("Tc_sigma","tau_c","log10_tau_c_sigma"))'
check "tsdc series: Tp of each file from its header" json_ok "$work/out" \
  '[c["Tp"] for c in j["curves"]]==[270,290,310,330,350,370,390]'
run tsdc "${series[@]}" --json --jobs 3
check "tsdc series: the same bytes for any --jobs" cmp -s "$work/out" "$work/series1.json"
run tsdc "${series[@]}" --tp 1,2,3,4,5,6,7
check "tsdc series table: compensation rows" grep -qE '^Tc +420(\.[0-9]+)? ± ' "$work/out"
check "tsdc series table: --tp over the header" grep -qE '^7 +7 +' "$work/out"

# --tau-table: written whole, an older file replaced.
echo old >"$work/tau.csv"
run tsdc "$work/s1.txt" "$work/s2.txt" --tau-table "$work/tau.csv"
check "tsdc --tau-table: exit 0" test "$code" -eq 0
check "tsdc --tau-table: header and both curves" python3 -c '
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1])))
assert rows and set(r["curve"] for r in rows) == {"1", "2"}
assert any(r["in_range"] == "1" for r in rows)
assert all(float(r["tau_s"]) > 0 for r in rows)' "$work/tau.csv"
run tsdc "$work/s1.txt" --tau-table "$work/s1.txt"
check "tsdc --tau-table onto its input: exit 1" test "$code" -eq 1
check "tsdc --tau-table onto its input: the file kept" grep -q 'Tp = 270' <(iconv -f cp932 -t utf-8 "$work/s1.txt")

# ---------------------------------------------------------------------------
# Refusals: exit 1 with a Japanese message, or 2 for the command line.
printf '300,-1\n301,-2\n302,-3\n303,-2\n304,-1\n305,-0.5\n' >"$work/negative.csv"
run tsdc "$work/negative.csv" --beta 2
check "tsdc negative curve: exit 1" test "$code" -eq 1
check "tsdc negative curve: message" grep -q '正の電流がありません' "$work/err"
run tsdc "$work/one.txt" --range 340:341
check "tsdc range of 3 points: exit 1" test "$code" -eq 1
check "tsdc range of 3 points: message" grep -q '5 点以上が必要です' "$work/err"
run tsdc "$work/one.txt" --range 380:420
check "tsdc range where Q is not positive: exit 1" test "$code" -eq 1
check "tsdc range where Q is not positive: message" grep -q '正ではありません' "$work/err"
run tsdc "$work/s1.txt" "$work/s2.txt" --tp 300
check "tsdc --tp count: exit 2" test "$code" -eq 2
check "tsdc --tp count: message" grep -q 'ファイルは 2 個です' "$work/err"
run tsdc "$work/one.txt" --field 1e6
check "tsdc --field without --area: exit 2" test "$code" -eq 2
check "tsdc --field without --area: message" grep -q '電極面積が必要です' "$work/err"
run tsdc "$work/one.txt" --voltage 100
check "tsdc --voltage without --thickness: exit 2" test "$code" -eq 2
run tsdc "$work/one.txt" --field 1e6 --voltage 100 --thickness 1e-3 --area 1
check "tsdc --field with --voltage: exit 2" test "$code" -eq 2
run tsdc "$work/one.txt" --tail some
check "tsdc --tail some: exit 2" test "$code" -eq 2
run tsdc "$work/one.txt" --area -1
check "tsdc --area -1: exit 2 (a bad option value)" test "$code" -eq 2
check "tsdc --area -1: message" grep -q '正の数でなければなりません' "$work/err"
run model --dipole 1.2,1e-15
check "model --dipole of two numbers: exit 2" test "$code" -eq 2
check "model --dipole of two numbers: message" grep -q "緩和 '1.2,1e-15' が読めません" "$work/err"
run model --dipole 1.2,-1e-15,1e-9
check "model --dipole negative tau0: exit 2" test "$code" -eq 2
run model --dipole 1.2,1e-15,1e-9 --trap 0.8,1e8,1e12
check "model --dipole with --trap: exit 2" test "$code" -eq 2

finish
