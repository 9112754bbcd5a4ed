#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end checks of tsc-cli's analysis subcommands on the shipped
# reference curves and on curves the model subcommand makes.
set -u
cli="${TSC_CLI:?TSC_CLI must name the tsc-cli program}"
examples="${TSC_EXAMPLES:?TSC_EXAMPLES must name the examples folder}"
version="${TSC_VERSION:?TSC_VERSION must give the project version}"
ref1="$examples/glocanin/Refglow001.csv"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck source=../test_helpers.sh
source "$(dirname "$0")/../test_helpers.sh"

# ---------------------------------------------------------------------------
# peak

run peak "$ref1"
check "peak: exit 0" test "$code" -eq 0
check "peak: nothing on stderr" test ! -s "$work/err"
check "peak: Tm row near 490.5 K" grep -qE '^Tm +490\.[0-9]+ +K +ピーク温度$' "$work/out"
check "peak: first order suggested" grep -qE '^order +1次 ' "$work/out"
check "peak: no charge without --area" bash -c "! grep -q '^charge' '$work/out'"

run peak "$ref1" --json --beta 1K/s
check "peak --json: exit 0" test "$code" -eq 0
check "peak --json: keys in order" json_ok "$work/out" \
  'list(j) == ["Tm","Im","T1","T2","tau","delta","omega","mu_g","order","E_tau","E_delta","E_omega","E","s","area","range_K","points"]'
check "peak --json: values" json_ok "$work/out" \
  'abs(j["Tm"]-490.5)<0.5 and j["T1"]<j["Tm"]<j["T2"] and abs(j["omega"]-(j["T2"]-j["T1"]))<1e-9 and j["order"]=="first" and all(abs(j[k]/1.182-1)<0.02 for k in ("E_tau","E_delta","E_omega")) and 1e10<j["s"]<1e12'

# A header that names °C: read as °C with a note, whatever --celsius says;
# one that names K wins over --celsius, with a note too.
python3 - "$ref1" "$work/celsius.csv" "$work/kelvin.csv" <<'PY'
import sys
rows = [l for l in open(sys.argv[1]) if l[:1].isdigit()]
with open(sys.argv[2], "w") as f:
    f.write("Temperature (\u00b0C),I\n")
    for l in rows:
        t, i = l.strip().split(",")
        f.write("%.2f,%s\n" % (float(t) - 273.15, i))
with open(sys.argv[3], "w") as f:
    f.write("T [K],I\n" + "".join(rows))
PY
run peak "$work/celsius.csv" --json
check "peak, header in °C: exit 0" test "$code" -eq 0
check "peak, header in °C: Tm in kelvin near 490.5 K" json_ok "$work/out" 'abs(j["Tm"]-490.5)<0.5'
check "peak, header in °C: the note among the warnings" grep -q "見出しが温度の単位を °C としているため" "$work/out"
run peak "$work/kelvin.csv" --json --celsius
check "peak, header in K with --celsius: Tm near 490.5 K" json_ok "$work/out" 'abs(j["Tm"]-490.5)<0.5'
check "peak, header in K with --celsius: the note among the warnings" grep -q "°C の指定によらず温度を K として読みました" "$work/out"
run peak "$work/kelvin.csv"
check "peak, header in K: nothing on stderr" test ! -s "$work/err"

# --range picks one peak of a multi-peak curve: Tm within the range.
run peak "$examples/glocanin/Refglow005.csv" --range 490:540 --background --json
check "peak --range: exit 0" test "$code" -eq 0
check "peak --range: Tm inside" json_ok "$work/out" '500 < j["Tm"] < 520'

# A calculator-style listing from the model: rate and unit come from its
# header, so --area alone gives the charge and Nt; Nt is the trap's own
# once the curve runs well past its peak.
"$cli" model --trap 0.8,1e8,10e12 --te 460 --interval 0.5 --unit pA >"$work/model.txt"
run peak "$work/model.txt" --area 1 --json
check "peak on model listing: exit 0" test "$code" -eq 0
check "peak on model listing: charge and Nt" json_ok "$work/out" \
  '"charge" in j and abs(j["Nt"]/10e12-1) < 0.01'
run peak "$ref1" --area 1 --beta 1K/s
check "peak --area without a unit: exit 1" test "$code" -eq 1
check "peak --area without a unit: message" grep -q '電流の単位が必要です' "$work/err"

# ---------------------------------------------------------------------------
# initial-rise

run initial-rise "$ref1"
check "initial-rise: exit 0" test "$code" -eq 0
check "initial-rise: E ± sigma row" grep -qE '^E +1\.1[5-9][0-9]* ± [0-9.e-]+ +eV ' "$work/out"
run initial-rise "$ref1" --range 380:430 --json
check "initial-rise --json: keys" json_ok "$work/out" \
  'list(j) == ["E","E_sigma","range_K","points"] and 380 <= j["range_K"][0] < j["range_K"][1] <= 430 and j["points"] >= 4'
check "initial-rise --json: E near 1.182" json_ok "$work/out" 'abs(j["E"]/1.182-1) < 0.03 and j["E_sigma"] > 0'
run initial-rise "$ref1" --fraction 0.1 --range 380:430
check "initial-rise: --fraction with --range is a usage error" test "$code" -eq 2
# A curve listed from partway up the rise biases E low: a warning, exit 0;
# listed from well below it, none.
for from in 350 450; do
  "$cli" model --trap 1.5,1e14,1e10 --beta 1K/s --t0 $from --te 600 --interval 0.5 >"$work/rise$from.txt"
  run initial-rise "$work/rise$from.txt" --json
  check "initial-rise from $from K: exit 0" test "$code" -eq 0
done
check "initial-rise from 450 K: warned, the 1 % named" json_ok "$work/out" \
  'len(j["warnings"]) == 1 and "1 %" in j["warnings"][0] and j["range_K"][0] == 450'
run initial-rise "$work/rise350.txt" --json
check "initial-rise from 350 K: no warning" json_ok "$work/out" '"warnings" not in j'

# ---------------------------------------------------------------------------
# heating-rate: one trap at four rates, made by the model.

for beta in 0.5K/s 1K/s 2K/s 4K/s; do
  "$cli" model --trap 1.0,1e12,1e10 --t0 300 --te 480 --interval 0.1 --beta "$beta" \
    >"$work/rate_${beta%K/s}.txt"
done
rates=("$work/rate_0.5.txt" "$work/rate_1.txt" "$work/rate_2.txt" "$work/rate_4.txt")
run heating-rate "${rates[@]}" --json
check "heating-rate: exit 0" test "$code" -eq 0
check "heating-rate --json: keys" json_ok "$work/out" \
  'list(j) == ["E","E_sigma","s","s_sigma","curves"] and list(j["curves"][0]) == ["file","beta_K_per_s","Tm"]'
check "heating-rate: E and s recovered" json_ok "$work/out" \
  'abs(j["E"]-1.0) < 0.01 and 0.5e12 < j["s"] < 2e12 and [c["beta_K_per_s"] for c in j["curves"]] == [0.5,1,2,4]'
run heating-rate "${rates[@]}"
check "heating-rate: table lists each file" test "$(grep -c '^Tm ' "$work/out")" -eq 4
# Two curves give E and s without standard errors.
run heating-rate "${rates[0]}" "${rates[3]}" --json
check "heating-rate: two curves" json_ok "$work/out" '"E" in j and "E_sigma" not in j'
run heating-rate "$ref1" "${rates[0]}"
check "heating-rate: file without a rate: exit 1" test "$code" -eq 1
check "heating-rate: file without a rate: message" \
  test "$(cat "$work/err")" = "$ref1: ファイルに昇温率がありません（--beta で与えて下さい）"
run heating-rate "${rates[@]}" --beta 1,2
check "heating-rate: rate count: exit 2" test "$code" -eq 2
check "heating-rate: rate count: message" \
  test "$(head -n 1 "$work/err")" = "昇温率が 2 個ありますが、ファイルは 4 個です"

# ---------------------------------------------------------------------------
# model

run model
check "model: exit 0" test "$code" -eq 0
check "model: the calculator's default temperatures" test "$(grep -c '^ ' "$work/out")" -eq 201
check "model: column header" grep -qx '%温度 \[K\]   放出電流Itsc\[ A \]' "$work/out"
check "model: first data line" grep -qE '^ 200        1\.1[0-9]*E-20$' "$work/out"
check "model: the trap's peak line" grep -qE '^%　・トラップ 1 のピーク: Tm = 37[78]\.[0-9]+ \[ K \], Im = ' "$work/out"
run model --trap 1,1e12,1e10 --trap 1.2,1e12,1e10,2 --beta 1K/s --t0 300 --te 500 --json
check "model --json: two traps" json_ok "$work/out" \
  'len(j["traps"]) == 2 and j["traps"][1]["b"] == 2 and j["traps"][0]["Tm"] < j["traps"][1]["Tm"] and len(j["curve"]) == 201 and j["unit"] == "A"'
check "model --json: first-order mu_g" json_ok "$work/out" 'abs(j["traps"][0]["mu_g"]-0.42) < 0.01'

# A model's curve read back: Tm within a small part of the 0.5 K step.
run model --trap 1,1e12,1e10 --beta 1K/s --t0 300 --te 480 --interval 0.5 --json
python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["traps"][0]["Tm"])' "$work/out" >"$work/tm.txt"
"$cli" model --trap 1,1e12,1e10 --beta 1K/s --t0 300 --te 480 --interval 0.5 >"$work/one.txt"
run peak "$work/one.txt" --json
check "model read back: Tm" json_ok "$work/out" "abs(j['Tm'] - $(cat "$work/tm.txt")) < 0.05"

# ---------------------------------------------------------------------------
# fit

run fit "$ref1" --order 1 --beta 1K/s --json --components "$work/parts.csv"
check "fit: exit 0" test "$code" -eq 0
check "fit: nothing on stderr" test ! -s "$work/err"
check "fit --json: keys" json_ok "$work/out" \
  'all(k in j for k in ("fom","r2","reduced_chi2","evaluations","seconds","background","peaks")) and len(j["peaks"]) == 1 and all(k in j["peaks"][0] for k in ("Tm","Im","E","E_sigma","s","s_sigma","b","area","share"))'
check "fit: one first-order peak as published" json_ok "$work/out" \
  '(p:=j["peaks"][0]) and abs(p["E"]-1.182) <= 0.002 and j["fom"] < 0.1 and abs(p["Tm"]-490.5) < 0.5 and p["E_sigma"] > 0 and 5e10 < p["s"] < 1.3e11 and p["b"] == 1 and abs(p["share"]-1) < 1e-9 and j["background"]["kind"] == "none"'
# The components file: a header, then one line per point whose fit is the sum
# of its peaks and whose residual is data minus fit.
check "fit --components: header" test "$(head -n 1 "$work/parts.csv")" = "T_K,data,fit,peak1,residual"
check "fit --components: rows add up" python3 -c '
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1])))
ok = len(rows) > 100 and all(
    abs(float(r["fit"]) - float(r["peak1"])) <= 1e-9 * max(1.0, abs(float(r["fit"]))) and
    abs(float(r["data"]) - float(r["fit"]) - float(r["residual"])) <= 1e-9 * max(1.0, abs(float(r["data"])))
    for r in rows)
sys.exit(0 if ok else 1)' "$work/parts.csv"
run fit "$ref1" --order 1 --beta 1K/s
check "fit table: exit 0" test "$code" -eq 0
check "fit table: FOM row" grep -qE '^fom +[0-9.e-]+ +% ' "$work/out"
check "fit table: AIC and BIC rows" grep -qE '^bic +-?[0-9.e+-]+ ' "$work/out"
# --peaks auto chooses one peak on the one-peak curve, by the lowest BIC among
# the counts whose peaks the data can tell apart (two peaks 3 K apart it cannot).
run fit "$ref1" --order 1 --peaks auto --json
check "fit --peaks auto: exit 0" test "$code" -eq 0
check "fit --peaks auto: one peak, BIC reported" json_ok "$work/out" \
  'len(j["peaks"]) == 1 and j["peak_count"] == 1 and j["bic"] < j["aic"] + 3 * 6 and min(t["bic"] for t in j["peak_count_trials"] if t["resolved"]) == j["bic"]'
run fit "$ref1" --peaks some
check "fit --peaks some: exit 2" test "$code" -eq 2
check "fit --peaks some: message" grep -q "auto" "$work/err"

# Refusals of the fit: exit 1, a message on stderr, nothing on stdout, and
# no components file left behind.
awk -F, 'NR == 1 { print; next } { print $1 ",5" }' "$ref1" >"$work/flat.csv"
awk -F, 'NR == 1 { print; next } { print $1 ",0" }' "$ref1" >"$work/zero.csv"
fit_refused() {  # fit_refused NAME ARGS...
  local name="$1"
  shift
  rm -f "$work/refused.csv"
  run fit "$@"
  check "fit $name: exit 1" test "$code" -eq 1
  check "fit $name: message" test -s "$work/err"
  check "fit $name: no output" test ! -s "$work/out"
}
fit_refused "flat curve" "$work/flat.csv" --components "$work/refused.csv"
check "fit flat curve: no components file" test ! -e "$work/refused.csv"
fit_refused "all-zero curve" "$work/zero.csv"
fit_refused "--tm outside the data" "$ref1" --tm 900
fit_refused "unwritable --components" "$ref1" --components "$work/none/parts.csv"
# Temperatures near 1e306 K once made the solver stop on a failed evaluation
# and glog print English lines with a time stamp ("Terminating: Residual and
# Jacobian evaluation failed.") before the message; now refused before any
# solve. Standard error holds Japanese lines only (the silencing itself:
# tests/analysis/fit/solver_logging_test.cpp).
awk 'BEGIN { for (k = 0; k < 50; k++) printf "%.17g %d\n", 1e306 * (1 + k * 0.01), 1 + (k == 25) * 100 + k % 3 }' \
  >"$work/huge_t.txt"
run fit "$work/huge_t.txt" --tm 1.2e306 --order 1
check "fit failing evaluation: exit 1" test "$code" -eq 1
check "fit failing evaluation: Japanese lines only on stderr" python3 -c '
import sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
sys.exit(0 if lines and all(any(ord(c) >= 0x3000 for c in l) for l in lines) else 1)' "$work/err"
run fit "$ref1" --order 3
check "fit bad option: exit 2" test "$code" -eq 2
check "fit bad option: nothing on stdout" test ! -s "$work/out"

# --fix: the held value is reported as given, with a null error and the
# "fixed" list; the free parameters keep theirs and the count drops.
run fit "$ref1" --order g --beta 1K/s --fix b=1 --fix E@1=1.18 --json
check "fit --fix: exit 0" test "$code" -eq 0
check "fit --fix: held, no error, not counted" json_ok "$work/out" \
  '(p:=j["peaks"][0]) and p["b"] == 1 and p["b_sigma"] is None and p["E"] == 1.18 and p["E_sigma"] is None and sorted(p["fixed"]) == ["E","b"] and p["Tm_sigma"] > 0 and j["parameters"] == 2'
# A name, peak or value the model does not have is a usage error (exit 2)
# that says which names there are.
for bad in "Q=1" "E@2=1.2" "E=20" "E@x=1" "b=1,b=2"; do
  run fit "$ref1" --order g --fix "$bad"
  check "fit --fix $bad: exit 2" test "$code" -eq 2
  check "fit --fix $bad: message" grep -q -- '--fix' "$work/err"
  check "fit --fix $bad: nothing on stdout" test ! -s "$work/out"
done
run fit "$ref1" --order 1 --fix b=1
check "fit --fix b on first order: names the model's parameters" grep -q 'Tm, Im, E）' "$work/err"

# --weights, --loss: chosen and reported; a loss that cannot be read is a usage error.
run fit "$ref1" --order 1 --weights poisson --loss huber:2 --json
check "fit --weights --loss: exit 0" test "$code" -eq 0
check "fit --weights --loss: reported" json_ok "$work/out" \
  'j["weights"] == "poisson" and j["loss"] == {"kind": "huber", "scale_sigmas": 2.0} and abs(j["peaks"][0]["E"]-1.182) < 0.005'
for bad in "huber:0" "huber:x" "square" "absolute:-1"; do
  run fit "$ref1" --loss "$bad"
  check "fit --loss $bad: exit 2" test "$code" -eq 2
done
# The absolute loss: a smooth L1 whose FOM (Σ|y − ŷ| / Σŷ) is no higher than
# least squares' on the same fit.
run fit "$examples/glocanin/Refglow005.csv" --peaks 5 --json
cp "$work/out" "$work/squares.json"
run fit "$examples/glocanin/Refglow005.csv" --peaks 5 --loss absolute --json
check "fit --loss absolute: exit 0, reported" json_ok "$work/out" \
  'j["loss"] == {"kind": "absolute", "scale_sigmas": 0.1}'
check "fit --loss absolute: FOM no higher than least squares'" python3 -c '
import json, sys
a, b = (json.load(open(f)) for f in sys.argv[1:])
sys.exit(0 if a["fom"] <= b["fom"] + 1e-9 else 1)' "$work/out" "$work/squares.json"

# A converged fit with a parameter on its bound says so beside its status,
# as the window does; the reasons in the JSON. Refglow001 with one peak has
# none.
run fit "$examples/glocanin/Refglow003.csv" --peaks 5
check "fit doubts: beside the status in the table" grep -qE '^status +収束しました（要注意：上下限に達したパラメータがある）' "$work/out"
run fit "$examples/glocanin/Refglow003.csv" --peaks 5 --json
check "fit doubts: in the JSON" json_ok "$work/out" 'j["status"] == "converged" and j["doubts"] == ["上下限に達したパラメータがある"]'
run fit "$ref1" --json
check "fit doubts: none for a clean fit" json_ok "$work/out" 'j["doubts"] == []'

# A flat peak at the lowest energy under Refglow007 is its floor: a linear
# background chosen by the fit itself, named so, and no peak below 0.3 eV;
# in the table, the background row says so.
run fit "$examples/glocanin/Refglow007.csv" --peaks auto --json --components "$work/floor.csv"
check "fit automatic background: linear, marked, no broad peak, a warning" json_ok "$work/out" \
  'j["background"]["kind"] == "linear" and j["background"]["automatic"] is True and all(p["E"] >= 0.3 for p in j["peaks"]) and any("自動" in w for w in j["warnings"])'
check "fit automatic background: a background column" grep -q '^T_K,data,fit,peak1,.*background' "$work/floor.csv"
# The count goes on with the background: those trials say so, and the one
# chosen is of the count and background the fit ended with.
check "fit automatic background: the trials name it, one chosen" json_ok "$work/out" \
  '(t:=j["peak_count_trials"]) and t[0]["background"] == "none" and any(x["background"] == "linear" and x["background_automatic"] for x in t) and [x["background"] for x in t if x["chosen"]] == ["linear"] and [x["peaks"] for x in t if x["chosen"]] == [j["peak_count"]]'
run fit "$examples/glocanin/Refglow007.csv" --peaks auto
check "fit automatic background: the table names it" grep -qE '^background +直線: .*（自動）' "$work/out"
check "fit automatic background: the trial list names it" grep -qE '^peak_count +4 \(BIC .*, 4 \+ 直線（自動）: 135' "$work/out"
run fit "$examples/glocanin/Refglow007.csv" --peaks auto --background linear --json
check "fit asked background: not automatic" json_ok "$work/out" 'j["background"]["automatic"] is False'
# The thermal background: its parameters in the JSON.
run fit "$ref1" --order 1 --background blackbody --json
check "fit --background blackbody: keys" json_ok "$work/out" \
  'sorted(j["background"]) == sorted(["kind","Tend","c","c_sigma","h","h_sigma","Eb","Eb_sigma","automatic"]) and 0.5 <= j["background"]["Eb"] <= 4'

# --uncertainty mc=N: intervals beside the linear errors, the same every run.
run fit "$ref1" --order 1 --beta 1K/s --uncertainty mc=20 --json
check "fit --uncertainty: exit 0" test "$code" -eq 0
check "fit --uncertainty: intervals" json_ok "$work/out" \
  '(p:=j["peaks"][0]) and p["E_mc"]["low"] < p["E_mc"]["median"] < p["E_mc"]["high"] and p["s_mc"]["low"] < p["s"] < p["s_mc"]["high"] and j["monte_carlo"]["usable"] == 20'
cp "$work/out" "$work/mc1.json"
run fit "$ref1" --order 1 --beta 1K/s --uncertainty mc=20 --json
check "fit --uncertainty: repeatable" python3 -c '
import json, sys
a, b = (json.load(open(f))["peaks"][0]["E_mc"] for f in sys.argv[1:])
sys.exit(0 if a == b else 1)' "$work/mc1.json" "$work/out"
for bad in "mc=5" "mc=10001" "mc=x" "boot=20"; do
  run fit "$ref1" --uncertainty "$bad"
  check "fit --uncertainty $bad: exit 2" test "$code" -eq 2
done

# --chen: Chen's method on each fitted peak as the data show it (data less
# the other peaks and the background). Two first-order traps 26 K apart:
# each peak gives its own E, where the curve's upper part alone does not.
"$cli" model --trap 1.0,1e12,1e10 --trap 1.15,1e13,1e10 --beta 1K/s --t0 300 --te 500 \
  --interval 0.5 >"$work/two.txt"
run fit "$work/two.txt" --peaks 2 --order 1 --chen --json
check "fit --chen: exit 0" test "$code" -eq 0
check "fit --chen: the keys of peak --json per peak" json_ok "$work/out" \
  'all(list(p["chen"]) == ["Tm","Im","T1","T2","tau","delta","omega","mu_g","order","E_tau","E_delta","E_omega","E","s","area","range_K","points"] for p in j["peaks"])'
check "fit --chen: each peak its own energy" json_ok "$work/out" \
  'len(j["peaks"]) == 2 and abs(j["peaks"][0]["chen"]["E"]/1.0-1) < 0.02 and abs(j["peaks"][1]["chen"]["E"]/1.15-1) < 0.02 and all(abs(p["chen"]["Tm"]-p["Tm"]) < 1 for p in j["peaks"])'
run peak "$work/two.txt" --range 400:500 --background --json
check "fit --chen: the range alone is far off" json_ok "$work/out" 'abs(j["E"]/1.15-1) > 0.2'
# A vanished peak has no shape: refused with the reason, the other analysed.
run fit "$ref1" --tm 320,490 --order 1 --beta 1K/s --chen --json
check "fit --chen with a vanished peak: exit 0" test "$code" -eq 0
check "fit --chen with a vanished peak: null and the reason" json_ok "$work/out" \
  'j["peaks"][0]["chen"] is None and j["peaks"][0]["chen_refused"] and abs(j["peaks"][1]["chen"]["E"]/1.182-1) < 0.02 and "chen_refused" not in j["peaks"][1]'
run fit "$ref1" --tm 320,490 --order 1 --beta 1K/s --chen
check "fit --chen table: a heading per peak" test "$(grep -c '^Chen法（フィットのピーク [12]、' "$work/out")" -eq 2
check "fit --chen table: the reason under peak 1" grep -q '^ピークが分解されていません' "$work/out"
check "fit --chen table: peak 2's mean energy" grep -qE '^E +1\.1[5-9][0-9]* +eV ' "$work/out"
run fit "${rates[0]}" "${rates[1]}" --global --chen
check "fit --chen with --global: exit 2" test "$code" -eq 2

# --initial-rise: the same on each fitted peak with the initial-rise method.
# The second peak's rising edge lies under the first: from the curve alone
# its E is far off, from the fitted peak within the method's own few per cent.
run fit "$work/two.txt" --peaks 2 --order 1 --initial-rise --json
check "fit --initial-rise: exit 0" test "$code" -eq 0
check "fit --initial-rise: the keys of initial-rise --json per peak, each its own energy" \
  json_ok "$work/out" \
  'all(list(p["initial_rise"])[:4] == ["E","E_sigma","range_K","points"] for p in j["peaks"]) and abs(j["peaks"][0]["initial_rise"]["E"]/1.0-1) < 0.03 and abs(j["peaks"][1]["initial_rise"]["E"]/1.15-1) < 0.03'
run initial-rise "$work/two.txt" --range 351.5:373.5 --json
check "fit --initial-rise: the second edge alone is far off" json_ok "$work/out" \
  'abs(j["E"]/1.15-1) > 0.2'
run fit "$ref1" --tm 320,490 --order 1 --beta 1K/s --initial-rise --json
check "fit --initial-rise with a vanished peak: null and the reason" json_ok "$work/out" \
  'j["peaks"][0]["initial_rise"] is None and j["peaks"][0]["initial_rise_refused"] and abs(j["peaks"][1]["initial_rise"]["E"]/1.182-1) < 0.03'
run fit "$ref1" --tm 320,490 --order 1 --beta 1K/s --initial-rise
check "fit --initial-rise table: a heading per peak" \
  test "$(grep -c '^初期上昇法（フィットのピーク [12]、' "$work/out")" -eq 2
run fit "${rates[0]}" "${rates[1]}" --global --initial-rise
check "fit --initial-rise with --global: exit 2" test "$code" -eq 2

# --global: one trap at four rates, E and s shared; each file its own Tm.
run fit "${rates[@]}" --global --order 1 --json
check "fit --global: exit 0" test "$code" -eq 0
check "fit --global: shared E and s, Tm per curve" json_ok "$work/out" \
  '(p:=j["peaks"][0]) and abs(p["E"]-1) < 1e-3 and abs(p["log10_s"]-12) < 0.01 and "E_sigma" in p and len(j["curves"]) == 4 and [c["beta"] for c in j["curves"]] == [0.5,1,2,4] and j["curves"][0]["peaks"][0]["Tm"] < j["curves"][3]["peaks"][0]["Tm"]'
run fit "${rates[@]}" --global --order 1 --beta 1K/s,2K/s
check "fit --global: a rate per file" test "$code" -eq 2
check "fit --global: rate count message" grep -q '昇温率が 2 個' "$work/err"
# Without --global each file is fitted alone: one table, a row per file in order.
run fit "${rates[0]}" "${rates[1]}" --order 1 --json
check "fit of two files without --global: exit 0" test "$code" -eq 0
check "fit of two files without --global: a row each, in order" json_ok "$work/out" \
  "[r['file'] for r in j] == ['${rates[0]}', '${rates[1]}'] and all(abs(r['result']['peaks'][0]['E'] - 1) < 1e-3 for r in j)"
run fit "${rates[0]}" "${rates[1]}" --global --fix b=1
check "fit --global with --fix: exit 2" test "$code" -eq 2
# OTOR at four rates: R shared under its own key, with its sigma; the
# distributions of depths are refused with a message.
otor=()
for b in 1 2 3 4; do
  "$cli" model --order otor --trap 1.0,1e12,1e10,0.3 --t0 250 --te 550 --interval 1 \
    --beta ${b}K/s >"$work/otor$b.txt"
  otor+=("$work/otor$b.txt")
done
run fit "${otor[@]}" --global --order otor --json
check "fit --global --order otor: shared E, s and R" json_ok "$work/out" \
  '(p:=j["peaks"][0]) and abs(p["E"]-1) < 2e-3 and abs(p["log10_s"]-12) < 0.02 and abs(p["R"]-0.3) < 3e-3 and p["R_sigma"] is not None and "b" not in p'
run fit "${otor[@]}" --global --order otor
check "fit --global --order otor: R column" grep -q 'log10 s  R' "$work/out"
run fit "${otor[@]}" --global --order gauss
check "fit --global --order gauss: exit 1" test "$code" -eq 1
check "fit --global --order gauss: message" grep -q 'OTOR、混合次数のピークに限ります' "$work/err"

# ---------------------------------------------------------------------------
# Refusals: exit 1, the message on standard error, nothing on standard output.

expect_error() {  # expect_error NAME MESSAGE ARGS...
  local name="$1" message="$2"
  shift 2
  run "$@"
  check "$name: exit 1" test "$code" -eq 1
  check "$name: no output" test ! -s "$work/out"
  check "$name: message" test "$(cat "$work/err")" = "$message"
}
# Usage errors: exit 2, nothing on stdout, a Japanese message and the hint.
expect_usage() {  # expect_usage NAME MESSAGE SUBCOMMAND ARGS...
  local name="$1" message="$2"
  run "${@:3}"
  check "$name: exit 2" test "$code" -eq 2
  check "$name: no output" test ! -s "$work/out"
  check "$name: message" test "$(cat "$work/err")" = "$message
使い方は tsc-cli $3 --help で表示されます"
}
printf 'T,I\n300,1\n301,x\n' >"$work/bad.csv"
# Curves the methods cannot resolve, each refused with its own cause (a
# span of 1e-9 K was fitted to "Tm 400 ± 1.7e10"; temperatures near 1e302
# were said to be a signal too large).
awk 'BEGIN { for (k = 0; k < 100; k++) printf "%.17g %.6g\n", 400 + k * 1e-11, exp(-((k - 50) / 10) ^ 2) }' \
  >"$work/narrow.txt"
awk -F, 'NR == 1 { print; next } { printf "%.17g,%s\n", $1 * 1e300, $2 }' "$ref1" >"$work/hot.csv"
narrow="曲線の温度の幅が 9.89985e-10 K しかなく、ピークの形を読み取れません（0.01 K 以上必要です）"
hot="温度 5.56e+302 K は測定の温度として高すぎます（1e+07 K まで）"
for sub in fit initial-rise peak; do
  expect_error "$sub on a span of 1e-9 K" "$narrow" "$sub" "$work/narrow.txt"
  expect_error "$sub on temperatures near 1e302 K" "$hot" "$sub" "$work/hot.csv"
done
expect_error "peak with a tiny --area" "トラップ密度が大きすぎて表せません（電極面積 1e-300 mm2 か昇温率が小さすぎます）" \
  peak "$ref1" --area 1e-300 --unit A --beta 1K/s
run fit "$ref1" --area 1e-300 --unit A --beta 1K/s --json
check "fit with a tiny --area: exit 0" test "$code" -eq 0
check "fit with a tiny --area: no Nt, and the warning says why" json_ok "$work/out" \
  'j["peaks"][0]["Nt"] is None and any("電荷とトラップ密度は倍精度で表せる範囲を超えています" in w for w in j["warnings"])'
# A rate that would make the charge overflow is outside the fit's bounds.
expect_usage "peak with a rate that would make the charge overflow" "昇温率 1e-305 K/s は範囲（1e-30 – 1e30 K/s）の外です" \
  peak "$ref1" --unit A --beta 1e-305K/s --area 1
expect_error "missing file" "ファイル $work/none.csv は開けません（ファイルがありません）" peak "$work/none.csv"
expect_error "bad cell" "$work/bad.csv: 3 行目: 'x' は数値ではありません" initial-rise "$work/bad.csv"

# Usage errors exit 2, as in the calculator mode.
run peak
check "missing FILE: exit 2" test "$code" -eq 2
check "missing FILE: nothing on stdout" test ! -s "$work/out"
run peak "$ref1" --bogus
check "unknown option: exit 2" test "$code" -eq 2
run model --unit kA
check "unknown unit: exit 2" test "$code" -eq 2

# ---------------------------------------------------------------------------
# Curves that are no resolved peak: a lone spike, an alternating signal and
# noise once gave T1, T2 a sample from Tm and E of 25 to 53 eV with exit 0.

python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
random.seed(7)
shapes = {
    "spike": lambda i: 100.0 if i == 50 else 0.0,
    "alternating": lambda i: 100.0 * (i % 2),
    "noise": lambda i: random.random(),
}
for name, f in shapes.items():
    with open(f"{work}/{name}.csv", "w") as out:
        out.write("T,I\n")
        for i in range(101):
            out.write(f"{300 + i},{f(i)}\n")
PY
for shape in spike alternating noise; do
  run peak "$work/$shape.csv"
  check "peak on $shape: exit 1" test "$code" -eq 1
  check "peak on $shape: no output" test ! -s "$work/out"
  check "peak on $shape: says it is no resolved peak" grep -q '^ピークが分解されていません：半値を超える点が' "$work/err"
done
# Two peaks of one height: read, with a warning in the table and the JSON.
python3 - "$work" <<'PY'
import math, sys
with open(sys.argv[1] + "/twin.csv", "w") as out:
    for i in range(201):
        t = 300 + i
        out.write(f"{t} {math.exp(-(t - 350) ** 2 / 50) + 0.9 * math.exp(-(t - 450) ** 2 / 50)}\n")
PY
run peak "$work/twin.csv"
check "peak on two peaks: exit 0" test "$code" -eq 0
check "peak on two peaks: warning under the table" grep -q '^注意: 半値の点の外側でも信号が半値を超えます' "$work/out"
run peak "$work/twin.csv" --json
check "peak on two peaks: warning in the JSON" json_ok "$work/out" 'len(j["warnings"]) == 1'
run peak "$ref1" --json
check "peak on one peak: no warnings key" json_ok "$work/out" '"warnings" not in j'

# ---------------------------------------------------------------------------
# heating-rate: a curve given twice adds no scatter, so two distinct points
# leave the errors undefined (once "± 0"), and the output says why.

run heating-rate "${rates[0]}" "${rates[0]}" "${rates[3]}" --json
check "heating-rate repeated curve: exit 0" test "$code" -eq 0
check "heating-rate repeated curve: no errors" json_ok "$work/out" '"E_sigma" not in j and "s_sigma" not in j'
check "heating-rate repeated curve: the reason" json_ok "$work/out" \
  'j["warnings"] == ["標準誤差は求まりません：異なる点（昇温速度, ピーク温度）が 2 個しかなく、3 個以上必要です"]'
run heating-rate "${rates[0]}" "${rates[0]}" "${rates[3]}"
check "heating-rate repeated curve: table without ±" bash -c "! grep -q '±' '$work/out'"
check "heating-rate repeated curve: reason under the table" grep -q '^注意: 標準誤差は求まりません' "$work/out"
run heating-rate "${rates[0]}" "${rates[3]}" --json
check "heating-rate two curves: the reason" json_ok "$work/out" 'len(j["warnings"]) == 1'

# File names that are not UTF-8 (here code page 932, "テスト") reach the
# JSON as UTF-8; they once aborted the program in nlohmann's dump.
cp932_name=$'\x83\x65\x83\x58\x83\x67'
cp "${rates[0]}" "$work/${cp932_name}_a.txt"
cp "${rates[3]}" "$work/${cp932_name}_b.txt"
run heating-rate "$work/${cp932_name}_a.txt" "$work/${cp932_name}_b.txt" --json
check "code page 932 file names: exit 0" test "$code" -eq 0
check "code page 932 file names: decoded in the JSON" json_ok "$work/out" \
  'j["curves"][0]["file"].endswith("/テスト_a.txt") and j["curves"][1]["file"].endswith("/テスト_b.txt")'
bad_name=$'\xff\xfe'
cp "${rates[0]}" "$work/${bad_name}.txt"
run heating-rate "$work/${bad_name}.txt" "${rates[3]}" --json
check "undecodable file name: exit 0" test "$code" -eq 0
check "undecodable file name: replacement marks" json_ok "$work/out" \
  'j["curves"][0]["file"].endswith("/\ufffd\ufffd.txt")'

# Out of memory is said in Japanese (exit 1), not an abort. The address
# space allows the program to start but not to hold a 16 MB curve. A
# sanitizer build reserves far more address space than that just to start.
if command -v prlimit >/dev/null && [ "${TSC_SANITIZED:-0}" != 1 ]; then
  python3 -c '
import sys
with open(sys.argv[1], "w") as out:
    i = 0
    while out.tell() < 16_000_000:
        out.write(f"{300 + i * 1e-4:.4f},{i % 1000}\n")
        i += 1' "$work/big.csv"
  prlimit --as=60000000 "$cli" peak "$work/big.csv" >"$work/out" 2>"$work/err"
  code=$?
  check "out of memory: exit 1" test "$code" -eq 1
  check "out of memory: message" test "$(cat "$work/err")" = "メモリが足りません（入力を小さくして下さい）"
fi

# ---------------------------------------------------------------------------
# Output files replace the old one whole (temporary file, then rename).

run fit "$ref1" --order 1 --beta 1K/s --components "$work/keep.csv"
cp "$work/keep.csv" "$work/keep.orig"
# A write cut short by the file size limit (4 KiB) leaves the old file as
# it was and no temporary file; it once left the first 4 096 bytes.
(ulimit -f 4; "$cli" fit "$ref1" --order 2 --beta 1K/s --components "$work/keep.csv" \
  >"$work/out" 2>"$work/err")
code=$?
check "components past the size limit: exit 1" test "$code" -eq 1
check "components past the size limit: message" test "$(cat "$work/err")" = "ストリームへの書き込みエラー"
check "components past the size limit: old file kept" cmp -s "$work/keep.csv" "$work/keep.orig"
check "components past the size limit: no temporary file" \
  test -z "$(find "$work" -name '.keep.csv.*')"
# Writers racing for one name: the file ends as one writer's whole output.
"$cli" fit "$ref1" --order 2 --beta 1K/s --components "$work/second.csv" >/dev/null
for round in 1 2 3; do
  pids=()
  for k in 1 2 3 4 5 6; do
    if [ $((k % 2)) -eq 0 ]; then order=1; else order=2; fi
    "$cli" fit "$ref1" --order "$order" --beta 1K/s --components "$work/race.csv" >/dev/null &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  check "racing writers, round $round: one whole file" \
    bash -c "cmp -s '$work/race.csv' '$work/keep.orig' || cmp -s '$work/race.csv' '$work/second.csv'"
done
# The output may not be the input, by any spelling of its name.
cp "$ref1" "$work/input.csv"
for spelling in "$work/input.csv" "$work/./input.csv"; do
  run fit "$work/input.csv" --order 1 --beta 1K/s --components "$spelling"
  check "components onto the input ($spelling): exit 1" test "$code" -eq 1
  check "components onto the input ($spelling): message" \
    test "$(cat "$work/err")" = "出力先 $spelling は入力ファイルと同じです（別の名前を指定して下さい）"
  check "components onto the input ($spelling): input kept" cmp -s "$work/input.csv" "$ref1"
done
# model -o writes the calculator's result file, which peak reads back.
run model --trap 1,1e12,1e10 --beta 1K/s --t0 300 --te 480 --interval 0.5 --unit pA -o "$work/model_o.txt"
check "model -o: exit 0, nothing printed" test "$code" -eq 0 -a ! -s "$work/out"
"$cli" model --trap 1,1e12,1e10 --beta 1K/s --t0 300 --te 480 --interval 0.5 --unit pA >"$work/one_pA.txt"
check "model -o: code page 932 with CR LF" \
  bash -c "iconv -f CP932 -t UTF-8 '$work/model_o.txt' | tr -d '\r' | cmp -s - '$work/one_pA.txt'"
run peak "$work/model_o.txt" --area 1 --json
check "model -o: read back with its rate and unit" json_ok "$work/out" '"Nt" in j'
cp "$work/model_o.txt" "$work/model_o.orig"
(ulimit -f 4; "$cli" model --t0 100 --te 600 -o "$work/model_o.txt" >"$work/out" 2>"$work/err")
check "model -o past the size limit: exit 1" test $? -eq 1
check "model -o past the size limit: old file kept" cmp -s "$work/model_o.txt" "$work/model_o.orig"

# ---------------------------------------------------------------------------
# model: the work (traps x temperatures) is bounded; a current beyond the
# double range is refused instead of written as INF.

traps=()
for k in $(seq 100); do traps+=(--trap "1,1e12,1e10"); done
expect_usage "model too large" \
  "トラップ 100 個 ×（温度 20001 点 + 100）が上限 2000000 を超えます（トラップを減らすか、温度間隔を広げて下さい）" \
  model "${traps[@]}" --interval 0.01
overflow="モデルの値が大きすぎて表せません（トラップ密度か電極面積を小さくするか、電流の単位を大きくして下さい）"
expect_error "model overflow" "$overflow" model --trap 0.8,1e8,1e300 --area 1e300
expect_error "model overflow --json" "$overflow" model --trap 0.8,1e8,1e300 --area 1e300 --json
expect_error "model overflow in pA" "$overflow" model --trap 0.8,1e8,1e290 --area 1e290 --unit pA

# ---------------------------------------------------------------------------
# fit --peaks: a count below 1 was taken as 1.

for peaks in 0 -3 many 2x; do
  expect_usage "fit --peaks $peaks" "--peaks '$peaks' が正しくありません（1 から 15 の整数か auto）" \
    fit "$ref1" --peaks "$peaks"
done

# ---------------------------------------------------------------------------
# Files that are no regular file: a FIFO without a writer once blocked for
# ever; a device is refused too. The timeout turns a hang into a failure.

mkfifo "$work/fifo"
for special in "$work/fifo" /dev/null; do
  timeout 20 "$cli" peak "$special" >"$work/out" 2>"$work/err"
  code=$?
  check "peak on $special: exit 1" test "$code" -eq 1
  check "peak on $special: message" \
    test "$(cat "$work/err")" = "$special は通常のファイルではないため読めません（パイプや装置からは読めません）"
done

# ---------------------------------------------------------------------------
# Usage errors: exit 2, nothing on stdout, a Japanese message and the hint.

expect_usage "usage: missing FILE" "FILE を指定して下さい" peak
expect_usage "usage: unknown option" "余分な引数があります: --bogus" peak "$ref1" --bogus
expect_usage "usage: missing value" "--beta の値がありません" peak "$ref1" --beta
expect_usage "usage: unknown unit" "--unit の値 'kA' は使えません（使える値: {A,mA,uA,nA,pA}）" model --unit kA
expect_usage "usage: unknown order" "--order の値 '3' は使えません（使える値: {1,2,g,otor,mixed,gauss,expdist}）" fit "$ref1" --order 3
expect_usage "usage: starts out of range" "--starts の値 '0' は 1 から 100 まででなければなりません" \
  fit "$ref1" --starts 0
expect_usage "usage: starts not a number" "--starts の値 'x' は 1 から 100 まででなければなりません" \
  fit "$ref1" --starts x
expect_usage "usage: excluded pair" "--fraction と --range は一緒に指定できません" \
  initial-rise "$ref1" --fraction 0.1 --range 380:430
expect_usage "usage: -o with --json" "--json と -o は一緒に指定できません" model -o "$work/x.txt" --json
# An option's value that is malformed or out of range is a usage error too,
# found once the options are read.
expect_usage "bad rate" "昇温率 '3K/h' が読めません（正の数、単位は K/min（省略時）または K/s: 2、2K/min、1K/s）" \
  peak "$ref1" --beta 3K/h
expect_usage "bad range" "範囲 '500:400' が読めません（下限:上限、例 400:560）" peak "$ref1" --range 500:400
# A rate in K/min that becomes 0 K/s, and Celsius ends that meet in kelvin.
expect_usage "rate below the double range" "昇温率 '5e-324' が読めません（正の数、単位は K/min（省略時）または K/s: 2、2K/min、1K/s）" \
  peak "$ref1" --beta 5e-324
# Rates outside the fit's bounds, for every subcommand that reads --beta, in the fit's words.
for args in "peak $ref1" "heating-rate $ref1 $ref1" "fit $ref1" "model"; do
  # shellcheck disable=SC2086
  expect_usage "rate below the bounds: ${args%% *}" "昇温率 1.66667e-33 K/s は範囲（1e-30 – 1e30 K/s）の外です" \
    $args --beta 1e-31
done
expect_usage "rate above the bounds" "昇温率 1e+31 K/s は範囲（1e-30 – 1e30 K/s）の外です" \
  peak "$ref1" --beta 1e31K/s
expect_usage "Celsius range ends that meet" "範囲 '1e-20:2e-20' が読めません（下限:上限、例 400:560）" \
  peak "$ref1" --celsius --range 1e-20:2e-20
expect_usage "bad trap" "トラップ '1,2' が読めません（Et,νt,Nt または Et,νt,Nt,b の数をコンマで区切って下さい）" \
  model --trap 1,2
expect_usage "bad area" "--area の値 '-1' は正の数でなければなりません" model --area -1
expect_usage "model order of temperatures" "開始温度と終了温度の大小関係が違います" model --t0 300 --te 200
# A held value beyond its bounds is named to its last digit, not rounded.
expect_usage "--fix just beyond the bound" "--fix の E = 8.0000001 はパラメータの範囲（0.05 – 8）の外です" \
  fit "$ref1" --fix E=8.0000001
expect_usage "fraction beyond 1" "--fraction の値 '2' が正しくありません（0 より大きく 1 以下の数）" \
  initial-rise "$ref1" --fraction 2
expect_usage "fraction beyond 1 beside a missing file" "--fraction の値 '2' が正しくありません（0 より大きく 1 以下の数）" \
  initial-rise "$work/none.csv" --fraction 2
expect_usage "--global with 21 files" "--global には 2 個から 20 個までのファイルが必要です（21 個あります）" \
  fit --global $(for i in $(seq 21); do printf '%s ' "$ref1"; done)
expect_usage "--global with one file" "--global には 2 個から 20 個までのファイルが必要です（1 個あります）" \
  fit --global "$ref1"
expect_usage "--global --peaks auto" "--global では --peaks auto は使えません（--peaks に 1 から 15 の整数か、--tm を与えて下さい）" \
  fit --global "$ref1" "$ref1" --peaks auto

# One rule for the exit code: every malformed or out-of-range option value
# exits 2, whichever check finds it (CLI11's own, tsc-cli's after parsing);
# a refusal of the data exits 1. Rows: code, then the arguments.
while IFS='|' read -r want args; do
  [ -z "$want" ] && continue
  read -ra words <<<"$args"
  run "${words[@]/REF/$ref1}"
  check "exit code $want: $args" test "$code" -eq "$want"
  check "exit code $want: $args: nothing on stdout" test ! -s "$work/out"
  check "exit code $want: $args: a message" test -s "$work/err"
done <<'ROWS'
2|fit REF --peaks 0
2|fit REF --peaks 16
2|fit REF --peaks x
2|fit REF --tm abc
2|fit REF --range 5
2|fit REF --beta -1
2|fit REF --area x
2|fit REF --starts 0
2|fit REF --uncertainty mc=9
2|fit REF --loss huber:0
2|fit REF --fix Im=-1
2|fit REF --unit kA
2|fit REF --order 3
2|model --interval x
2|model --interval 0
2|model --trap 1,1e12,1e10,1.5 --order otor
2|initial-rise REF --fraction 2
2|initial-rise REF --fraction 0
2|peak REF --area 0
2|heating-rate REF REF --beta 1,2,3
1|peak REF --area 1 --beta 1K/s
1|fit REF --tm 900
1|peak /nonexistent/none.csv
2|fit /nonexistent/none.csv --peaks x
2|fit /nonexistent/none.csv --fix E
2|peak /nonexistent/none.csv --range 5
2|initial-rise /nonexistent/none.csv --fraction 2
ROWS

# ---------------------------------------------------------------------------
# Help and version

for sub in peak initial-rise heating-rate model fit; do
  run "$sub" --help
  check "$sub --help: exit 0" test "$code" -eq 0
  check "$sub --help: usage line" grep -q "^Usage: tsc-cli $sub " "$work/out"
done
# Help and the version that cannot be written: one handling for all, a
# message and exit code 1 (tsc-cli --help once exited 0 in silence).
for args in "--help" "--version" "fit --help" "peak --help"; do
  read -ra words <<<"$args"
  "$cli" "${words[@]}" >/dev/full 2>"$work/err"
  code=$?
  check "$args to a full disk: exit 1" test "$code" -eq 1
  check "$args to a full disk: message" test "$(cat "$work/err")" = "ストリームへの書き込みエラー"
  "$cli" "${words[@]}" >&- 2>"$work/err"
  code=$?
  check "$args to a closed stdout: exit 1" test "$code" -eq 1
  check "$args to a closed stdout: message" test "$(cat "$work/err")" = "ストリームへの書き込みエラー"
done
run --help
check "--help lists the subcommands" grep -qE '^  heating-rate +E and s ' "$work/out"
run --version
check "--version" test "$(cat "$work/out")" = "tsc-cli $version"

# The subcommands write "." even under a locale with a decimal comma.
if command -v localedef >/dev/null && [ -d /usr/share/i18n/locales ]; then
  mkdir -p "$work/locales"
  if localedef -i de_DE -f UTF-8 "$work/locales/de_DE.UTF-8" >/dev/null 2>&1; then
    LOCPATH="$work/locales" LC_ALL=de_DE.UTF-8 "$cli" peak "$ref1" >"$work/comma.txt"
    check "comma locale: table keeps the point" grep -qE '^Tm +490\.[0-9]+ ' "$work/comma.txt"
  fi
fi

# ---------------------------------------------------------------------------
# model --order: each model's parameter in --json, its Tm on its own curve.
for row in otor:R:0.1 mixed:alpha:0.3 gauss:E_width:0.05 expdist:E_width:0.05; do
  IFS=: read -r order key value <<<"$row"
  run model --order "$order" --trap "1.0,1e12,1e10,$value" --beta 1K/s --t0 300 --te 520 \
    --interval 0.5 --json
  check "model --order $order: exit 0" test "$code" -eq 0
  check "model --order $order: $key instead of b" json_ok "$work/out" \
    "j['traps'][0]['$key'] == $value and 'b' not in j['traps'][0]"
  check "model --order $order: Tm at the curve's highest sample" json_ok "$work/out" \
    "abs(j['traps'][0]['Tm'] - max(j['curve'], key=lambda p: p[1])[0]) <= 0.25"
done
"$cli" model --order otor --trap 1,1e12,1e10,0.9 --beta 1K/s --t0 300 --te 480 --interval 0.5 \
  >"$work/otor.txt"
check "model --order otor: model named in the listing" grep -q '^%　・モデル = OTOR' "$work/otor.txt"
run peak "$work/otor.txt" --json
check "model --order otor read back by peak: Tm" json_ok "$work/out" \
  "abs(j['Tm'] - $("$cli" model --order otor --trap 1,1e12,1e10,0.9 --beta 1K/s --t0 300 \
    --te 480 --interval 0.5 --json | python3 -c 'import json,sys; print(json.load(sys.stdin)["traps"][0]["Tm"])')) < 0.05"
# Out-of-range model parameters, each refused with its reason.
for row in \
  "otor:1.5:OTOR の再捕獲比 R（An/Am）は 0 以上 1 以下でなければなりません" \
  "otor:-0.1:OTOR の再捕獲比 R（An/Am）は 0 以上 1 以下でなければなりません" \
  "mixed:1:混合次数の α は 0 より大きく 1 より小さくなければなりません（0 と 1 は一次と二次です）" \
  "mixed:0:混合次数の α は 0 より大きく 1 より小さくなければなりません（0 と 1 は一次と二次です）" \
  "gauss:0:エネルギー分布の幅 σE は正の値でなければなりません（0 の幅は一次のモデルです）" \
  "expdist:-0.05:エネルギー分布の幅 σE は正の値でなければなりません（0 の幅は一次のモデルです）"; do
  IFS=: read -r order value message <<<"$row"
  expect_usage "model --order $order with $value" "$message" model --order "$order" --trap "1,1e12,1e10,$value"
done
expect_usage "model parameter left out" "--order expdist では --trap に 4 番目の値 sigmaE が必要です（例: --trap 1.0,1e12,1e10,0.05）" \
  model --order expdist --trap 1,1e12,1e10

# fit --order for each model: the model's own curve fitted back, its
# parameter under its own key instead of b.
for row in otor:R:0.3 mixed:alpha:0.6 gauss:E_width:0.05 expdist:E_width:0.03; do
  IFS=: read -r order key value <<<"$row"
  "$cli" model --order "$order" --trap "1.0,1e12,1e10,$value" --beta 1K/s --t0 250 --te 600 \
    >"$work/model-$order.txt"
  run fit "$work/model-$order.txt" --order "$order" --json
  check "fit --order $order: exit 0" test "$code" -eq 0
  check "fit --order $order: E, $key and s recovered, no b" json_ok "$work/out" \
    "(lambda p: abs(p['E'] - 1) < 2e-3 and abs(p['$key'] / $value - 1) < 0.01 and p['${key}_sigma'] > 0 and abs(p['s'] / 1e12 - 1) < 0.05 and 'b' not in p)(j['peaks'][0]) and j['order'] == '$order' and '$key' in j['start_peaks'][0]"
done

# --jobs: threads cannot change a result. The same bytes for 1 and 8 (but the
# times the JSON reports) for the automatic count, Monte Carlo replicas and
# seeded starts.
ref3="$examples/glocanin/Refglow003.csv"
same_but_times() {
  python3 -c '
import json, sys
def strip(x):
    if isinstance(x, dict): return {k: strip(v) for k, v in x.items() if k not in ("seconds", "cpu_seconds")}
    if isinstance(x, list): return [strip(v) for v in x]
    return x
a, b = (json.load(open(f)) for f in sys.argv[1:3])
sys.exit(0 if strip(a) == strip(b) else 1)' "$1" "$2"
}
for row in "auto:--peaks auto" "mc:--peaks 4 --uncertainty mc=40" "starts:--peaks 4 --starts 6"; do
  name="${row%%:*}"
  read -r -a args <<<"${row#*:}"
  "$cli" fit "$ref3" "${args[@]}" --json --jobs 1 >"$work/jobs1.json" 2>"$work/err"
  code1=$?
  "$cli" fit "$ref3" "${args[@]}" --json --jobs 8 >"$work/jobs8.json" 2>>"$work/err"
  code8=$?
  check "fit --jobs ($name): exit 0" test "$code1" -eq 0 -a "$code8" -eq 0
  check "fit --jobs 1 and 8 ($name): the same" same_but_times "$work/jobs1.json" "$work/jobs8.json"
done

finish
