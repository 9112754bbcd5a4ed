#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""One solve against one solve: the fit's solver (bench/fit_same_start, no
peak search, added peaks or escapes) and SciPy's least_squares with the exact
Jacobian (scipy_fit_compare.peak_and_slopes), from the same start, on the same
model, bounds and tolerances. The like-for-like comparison of the solvers:
scipy_fit_compare.py hands SciPy the start of tsc-cli's winning solve but
times tsc-cli's whole search.

Two starts per case: tsc-cli's own (`start_peaks` of `fit --peaks N --json`)
and a crude one a script would use (tsc-cli's final Tm, the curve's height
there, E = 30·kTm, b = 1.5); a linear background tsc-cli fitted starts for
both where tsc-cli ended. CPU ms of the fit alone, medians (ours over
REPEATS in one process, SciPy over RUNS calls), ratio = SciPy / ours.

Usage: bench/scipy_same_start.py [BUILD]   (default build); /usr/bin/python3.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scipy_fit_compare as S  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RUNS = int(os.environ.get("TSC_BENCH_RUNS", "5"))
REPEATS = 9

CASES = [(f"Refglow{n} N=5 {o}", f"Refglow{n}.csv", "5", o)
         for o in ("g", "1") for n in ("003", "004", "005", "006", "007", "008", "010")]
CASES += [(f"Refglow{n} auto g", f"Refglow{n}.csv", "auto", "g")
          for n in ("003", "004", "005", "006", "007", "008", "010")]
CASES += [("synthetic4 N=4 1", "synthetic4", "4", "1"), ("synthetic4 N=4 g", "synthetic4", "4", "g")]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    cli = os.path.join(build, "tools", "tsc-cli")
    same = os.path.join(build, "bench", "fit_same_start")
    print(f"one solve from the same start; CPU ms of the fit; ours median of {REPEATS},"
          f" SciPy (exact Jacobian) median of {RUNS}; ratio = SciPy / ours")
    print("| case | start | peaks | FOM % ours | FOM % SciPy | evaluations ours (with slopes)"
          " | SciPy nfev (njev) | CPU ms ours | SciPy | ratio |")
    print("|" + "---|" * 10)
    ratios = []
    with tempfile.TemporaryDirectory() as folder:
        synthetic = S.make_synthetic(folder)
        for label, name, peaks, order in CASES:
            path = synthetic if name == "synthetic4" else os.path.join(S.GLOCANIN, name)
            ours = json.loads(subprocess.run(
                [cli, "fit", path, "--peaks", peaks, "--order", order, "--json"],
                capture_output=True, text=True, check=True).stdout)
            background = ours["background"]
            if background["kind"] not in ("none", "linear"):
                continue
            extra = ([] if background["kind"] == "none" else
                     ["linear", repr(background["a"]), repr(background["slope"])])
            sp_background = background if background["kind"] == "linear" else None
            t, y = S.read_curve(path)
            general = order == "g"
            crude = [{"Tm": p["Tm"], "Im": float(np.interp(p["Tm"], t, y)),
                      "E": 30.0 * S.K_EV * p["Tm"], "b": 1.5} for p in ours["peaks"]]
            for start_name, start in (("tsc-cli's", ours["start_peaks"]), ("crude", crude)):
                starts_file = os.path.join(folder, "starts.txt")
                with open(starts_file, "w") as f:
                    for p in start:
                        f.write(f"{p['Tm']!r} {p['Im']!r} {p['E']!r} {p.get('b', 1.0)!r}\n")
                out = subprocess.run([same, path, order, starts_file, str(REPEATS)] + extra,
                                     capture_output=True, text=True).stdout.split()
                if not out or out[0] == "failed":
                    print(f"| {label} | {start_name} | ours failed |")
                    continue
                fom, evals, jacs, ms = float(out[0]), int(out[1]), int(out[2]), float(out[3])
                cpu = []
                for _ in range(RUNS):
                    sp = S.scipy_fit(t, y, start, "g" if general else 1, exact=True,
                                     background=sp_background)
                    cpu.append(sp[1])
                sp_ms = 1e3 * statistics.median(cpu)
                ratio = sp_ms / max(ms, 1e-6)
                ratios.append(ratio)
                label_bg = label + (" + line" if sp_background else "")
                print(f"| {label_bg} | {start_name} | {len(start)} | {fom:.4f} | {sp[2]:.4f}"
                      f" | {evals} ({jacs}) | {sp[3]} ({sp[4]}) | {ms:.2f} | {sp_ms:.1f}"
                      f" | {ratio:.1f}x |")
    if ratios:
        print(f"\nratio: lowest {min(ratios):.1f}x, median {statistics.median(ratios):.1f}x")


if __name__ == "__main__":
    main()
